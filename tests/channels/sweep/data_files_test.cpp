// Every shipped data file that a step reads, missing, for each step that reads it: the step
// names the file in its warning box, whatever else it shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "channels/frame/data_file.h"
#include "core/paths.h"
#include "core/text.h"
#include "platform/codepage/codepage.h"
#include "tests/channels/sweep/sweep_run.h"

namespace {

struct Reader {
  const DataFile* file;
  int category, site;
  const char* entry;
};

// The steps that read a shipped data file, by the file.
const Reader readers[] = {
    {&data_file::menus, category::novel, 1, "{1}[step1]()"},
    {&data_file::menus, category::query, 5, "{5}[step1]()"},
    {&data_file::menus, category::query, 5, "{5}[step2]()&com=shunfeng&nu=SF1234567890"},
    {&data_file::menus, category::shopping, 1, "{1}[step1]()"},
    {&data_file::radio, category::radio_tv, 2, "{2}[step1]()"},
    {&data_file::radio, category::radio_tv, 2, "{2}[step3]()之声"},
    {&data_file::television, category::radio_tv, 1, "{1}[step1]()"},
    {&data_file::television, category::radio_tv, 1, "{1}[step3]()中央"},
    {&data_file::rooms, category::chat_room, 3, "{3}[step2]()"},
    {&data_file::rooms, category::chat_room, 3, "{3}[sousuo]()读书"},
    {&data_file::sitemap, category::website, 1, "{1}[step1]()"},
    {&data_file::sitemap, category::website, 1, "{1}[sousuo]()百度"},
    {&data_file::blind_sites, category::website, 2, "{2}[step1]()"},
    {&data_file::regions, category::query, 19, "{19}[step1]()"},
    {&data_file::regions, category::query, 19, "{19}[step4]()江苏"},
};

class DataFilesTest : public SweepRunTest {};

TEST_F(DataFilesTest, EveryStepThatReadsAMissingDataFileNamesIt) {
  for (const Reader& r : readers) {
    SCOPED_TRACE(platform::gbk_to_utf8(r.entry));
    copy_shipped_data_files();
    const std::filesystem::path path = program_path(r.file->windows_path());
    std::filesystem::remove(path);
    host.boxes.clear();
    run_entry(r.category, r.site, channel_mode::open, r.entry);
    std::vector<std::string> texts;
    for (const auto& box : host.boxes) texts.push_back(box.text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "找不到数据文件：" + path_to_gbk(path)),
              texts.end());
  }
  // A data file added later without a reader here fails this test.
  std::set<const DataFile*> read;
  for (const Reader& r : readers) read.insert(r.file);
  for (const DataFile* file : step_data_files)
    EXPECT_TRUE(read.contains(file)) << platform::gbk_to_utf8(file->windows_path());
}

}  // namespace
