#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/settings.h"
#include "platform/media/media.h"
#include "tests/mainwindow/window_fixture.h"
#include "tests/support/wav_file.h"
#include "userlists/saved_list_file.h"

namespace {

namespace fs = std::filesystem;

// The program as a person uses it: the music category, local music, a folder picked, and
// its songs played one after the other by the play-queue monitor.
class MusicWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    write_config_value("location", "cabin", "4");      // music
    write_config_value("location", "songmusic", "7");  // "本地音乐"
  }
};

TEST_F(MusicWindowTest, AFolderPickedInLocalMusicPlaysItsSongsOneAfterTheOther) {
  const fs::path music = folder.path() / "songs";
  fs::create_directories(music);
  tessarin::test::write_wav(music / "a.mp3", 400);
  tessarin::test::write_wav(music / "b.WAV", 400);
  ASSERT_TRUE(start());
  ASSERT_EQ(rows(), (std::vector<std::string>{"播放文件", "播放目录"}));
  EXPECT_FALSE(window->用户名.enabled());

  answers.push_back({platform::ui::answer_ok, music.string()});
  open(1);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().kind, platform::ui::DialogRequest::Kind::folder);
  EXPECT_EQ(boxes.back().title, "请选择要播放的文件夹");
  EXPECT_TRUE(boxes.back().edit_box);
  ASSERT_TRUE(wait([&] { return rows() == std::vector<std::string>{"a", "b"}; })) << rows().size();
  EXPECT_EQ(read_config_value("location", "musicfile"), music.string() + "/");
  EXPECT_EQ(globals.play_queue.lines.size(), 2u);

  // The first song plays at once; when it has ended the monitor plays the next.
  ASSERT_TRUE(wait([&] { return globals.media_player.url() == (music / "a.mp3").string(); }));
  EXPECT_TRUE(wait([&] { return globals.playing_item_title == "a"; }));
  ASSERT_TRUE(wait([&] { return globals.media_player.url() == (music / "b.WAV").string(); }));
  ASSERT_TRUE(wait([&] { return globals.playing_item_title == "b"; }));
  // The worker records the song once it plays.
  EXPECT_TRUE(wait([&] {
    const std::vector<std::string> recent = read_list_lines(*recent_file(5));
    return !recent.empty() && recent[0].starts_with("b，‘5’<>【本地音乐】!@");
  }));

  // Back returns to the two rows, the folder row selected.
  window->超级列表框1.send_key(platform::ui::vk::back, 0);
  EXPECT_EQ(rows(), (std::vector<std::string>{"播放文件", "播放目录"}));
  EXPECT_EQ(window->超级列表框1.selected(), 1);
}

TEST_F(MusicWindowTest, PickedFilesComeFromTheMultipleFileDialog) {
  tessarin::test::write_wav(folder.path() / "one.wav", 400);
  tessarin::test::write_wav(folder.path() / "two.mp3", 400);
  ASSERT_TRUE(start());
  const std::string one = (folder.path() / "one.wav").string(),
                    two = (folder.path() / "two.mp3").string();
  answers.push_back({platform::ui::answer_ok, two + "\n" + one + "\n"});
  open(0);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().kind, platform::ui::DialogRequest::Kind::open_file);
  EXPECT_TRUE(boxes.back().multiple);
  EXPECT_EQ(boxes.back().title, "请选择要播放的音乐文件（支持多选）");
  ASSERT_TRUE(wait([&] { return rows() == std::vector<std::string>{"two", "one"}; }));
  EXPECT_EQ(read_config_value("location", "musicfile"), folder.path().string());
  ASSERT_TRUE(wait([&] { return globals.media_player.url() == two; }));
}

}  // namespace
