#pragma once
// The data files the program ships under appdata\ and the one read of them. A file that is
// missing, damaged or empty is named to the user by whoever reads it, in that reader's own
// box; there is no read that could keep quiet about it.
#include <functional>
#include <string>
#include <string_view>

// A shipped data file: its path under the program folder and the kind word of its password,
// which only the read below takes.
class DataFile {
 public:
  constexpr DataFile(std::string_view windows_path, std::string_view kind_word)
      : windows_path_(windows_path), kind_word_(kind_word) {}
  constexpr std::string_view windows_path() const { return windows_path_; }

 private:
  std::string_view windows_path_;
  std::string_view kind_word_;
  friend std::string read_data_file(const DataFile&,
                                    const std::function<void(const std::string&)>&);
};

namespace data_file {
inline constexpr DataFile menus{"\\appdata\\Item.dat", "Item"};
inline constexpr DataFile radio{"\\appdata\\radio.dat", "Radio"};
inline constexpr DataFile television{"\\appdata\\television.dat", "Television"};
inline constexpr DataFile rooms{"\\AppData\\YY.dat", "Chat"};
inline constexpr DataFile sitemap{"\\AppData\\Sitemap.dat", "Website"};
inline constexpr DataFile blind_sites{"\\Appdata\\BlindSite.dat", "BlindSite"};
inline constexpr DataFile regions{"\\appdata\\weather.dat", "Weather"};
inline constexpr DataFile festivals{"\\appdata\\festival.dat", "Festival"};
}  // namespace data_file

// The whole text, read with the data password of the file's kind word. A file that is
// missing, did not read whole or is empty gives `report` the words that name it
// ("找不到数据文件：…", "数据文件已损坏：…") before the text, which holds what could be
// read, if anything.
std::string read_data_file(const DataFile& file,
                           const std::function<void(const std::string& box_text)>& report);
