// Unpacking an update package of many small files into a program folder, at several entry
// counts: into an empty folder, over the files the same package placed, and over an older
// version whose files have other names (every new name is then looked for without regard
// to case among the old ones). Goal: the time per entry stays flat as the count grows.
// Usage: update_package_bench [largest count] [rounds]
#include <minizip/zip.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "updater/package.h"

namespace fs = std::filesystem;

namespace {

// count small files, a tenth of them in a subfolder of their own and the rest in a few
// big folders, as a program folder holds its data and sounds.
void write_package(const fs::path& file, int count, const std::string& stem) {
  zipFile zip = zipOpen64(file.c_str(), APPEND_STATUS_CREATE);
  for (int i = 0; i < count; ++i) {
    std::string name =
        i % 10 == 0 ? "books/" + stem + std::to_string(i) + "/index.txt"
                    : "appdata/" + std::to_string(i % 4) + "/" + stem + std::to_string(i) + ".dat";
    const std::string data = "entry " + std::to_string(i) + "\n";
    zip_fileinfo info{};
    zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                          Z_DEFAULT_COMPRESSION, 0);
    zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size()));
    zipCloseFileInZip(zip);
  }
  zipClose(zip, nullptr);
}

int unpack_failed() {
  std::fprintf(stderr, "unpack failed\n");
  return 1;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int largest = argc > 1 ? std::atoi(argv[1]) : 20000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  const fs::path dir =
      fs::temp_directory_path() / ("tessarin-package-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::printf("%8s %24s %24s %24s\n", "entries", "empty folder: s (us/entry)",
              "same names: s (us/entry)", "other names: s (us/entry)");
  const fs::path program = dir / "program";
  for (int count = std::max(1, largest / 16); count <= largest; count *= 2) {
    const fs::path archive = dir / "package.zip", older = dir / "older.zip";
    write_package(archive, count, "file");
    write_package(older, count, "old");
    std::vector<double> fresh, same, other;
    for (int r = 0; r < rounds; ++r) {
      for (std::vector<double>* times : {&fresh, &same, &other}) {
        if (times != &same) fs::remove_all(program);
        if (times == &other && !extract_package(older, program)) return unpack_failed();
        const auto start = std::chrono::steady_clock::now();
        if (!extract_package(archive, program)) return unpack_failed();
        times->push_back(seconds_since(start));
      }
    }
    std::printf("%8d", count);
    for (const std::vector<double>* times : {&fresh, &same, &other})
      std::printf(" %14.3f (%7.1f)", median(*times), median(*times) * 1e6 / count);
    std::printf("\n");
    std::fflush(stdout);
  }
  fs::remove_all(dir);
  return 0;
}
