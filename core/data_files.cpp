#include "core/data_files.h"

#include "core/encrypted_file.h"
#include "core/paths.h"

std::string read_data_file(const DataFile& file,
                           const std::function<void(const std::string&)>& report) {
  const std::filesystem::path path = program_path(file.windows_path_);
  FileText read = read_encrypted_text(path, data_password(file.kind_word_));
  // A shorter or empty list alone would not tell the user that the installation is broken.
  if ((!read.opened || read.damaged || read.text.empty()) && report)
    report(std::string(read.opened ? "数据文件已损坏：" : "找不到数据文件：") + path_to_gbk(path));
  return std::move(read.text);
}
