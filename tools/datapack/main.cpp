// tessarin-datapack pack <source> <target.dat> [--kind WORD]
// tessarin-datapack unpack <source.dat> [<target>] [--kind WORD]
// The kind word of the password comes from the data file's name unless given.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "core/encrypted_file.h"
#include "tools/datapack/datapack.h"

namespace fs = std::filesystem;

namespace {

int usage() {
  std::cerr << "usage: tessarin-datapack pack <source> <target.dat> [--kind WORD]\n"
               "       tessarin-datapack unpack <source.dat> [<target>] [--kind WORD]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string kind;
  // Both words of the first --kind pair are taken out, so the checks below can count on fixed
  // positions wherever the pair stood. A --kind at the very end has no value and stays as a plain
  // argument.
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--kind" && i + 1 < args.size()) {
      kind = args[i + 1];
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                 args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
      break;
    }
  }
  if (args.size() < 2) return usage();
  const std::string& command = args[0];
  const fs::path source = args[1];
  // The path of the encrypted file, whose name gives the kind word in both directions: the target
  // for pack, the source for unpack. A pack without a target leaves it empty and ends in the usage
  // text.
  const fs::path dat =
      command == "pack" ? (args.size() == 3 ? fs::path(args[2]) : fs::path()) : source;
  if (dat.empty() || (command != "pack" && command != "unpack") || args.size() > 3) return usage();
  if (kind.empty()) {
    const auto k = data_kind_word(dat.stem().string());
    if (!k) {
      std::cerr << dat.filename().string()
                << ": no kind word known for this data file; pass --kind\n";
      return 1;
    }
    kind = *k;
  }

  if (command == "pack") {
    std::ifstream in(source, std::ios::binary);
    if (!in) {
      std::cerr << source.string() << ": cannot read\n";
      return 1;
    }
    const std::string utf8{std::istreambuf_iterator<char>(in), {}};
    // The whole text is converted before the target is touched, so a source that fails leaves an
    // existing data file as it was.
    const PackedText packed = pack_data_text(utf8);
    if (!packed.error.empty()) {
      std::cerr << source.string() << ": " << packed.error << "\n";
      return 1;
    }
    std::error_code ec;
    // The error code is not looked at, as a folder that could not be made shows up when the write
    // fails.
    fs::create_directories(dat.parent_path(), ec);
    if (!rewrite_encrypted_text(dat, data_password(kind), packed.gbk)) {
      std::cerr << dat.string() << ": cannot write\n";
      return 1;
    }
    return 0;
  }

  const FileText text = read_encrypted_text(dat, data_password(kind));
  if (!text.opened) {
    std::cerr << dat.string() << ": cannot open\n";
    return 1;
  }
  const std::string utf8 = unpack_data_text(text.text);
  if (args.size() == 3) {
    std::ofstream out(args[2], std::ios::binary | std::ios::trunc);
    out.write(utf8.data(), static_cast<std::streamsize>(utf8.size()));
    if (!out) {
      std::cerr << args[2] << ": cannot write\n";
      return 1;
    }
  } else {
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  }
  // Checked after the output, so the readable part of a damaged file is still delivered, with exit
  // code 3 to tell it from a full success.
  if (text.damaged) {
    std::cerr << dat.string() << ": damaged; shown as far as it could be read\n";
    return 3;
  }
  return 0;
}
