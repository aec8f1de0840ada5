#pragma once
// A temporary program folder with its "userdata" lists written and read as real encrypted
// files, and a responder that records every box and answers it from a queue.
#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/encrypted_file.h"
#include "core/paths.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/ui.h"
#include "tests/core/temp_folder.h"
#include "tests/support/dialog_answers.h"
#include "userlists/recent_lists.h"

class SavedListsTest : public testing::Test {
 protected:
  void SetUp() override {
    set_program_folder(folder.path());
    platform::ui::ensure_application();
    answer_dialogs(boxes, answers, platform::ui::answer_yes, true);
  }
  void TearDown() override { platform::ui::set_dialog_responder({}); }

  static std::string list_path(std::string_view word) {
    return "\\userdata\\" + std::string(word) + ".dat";
  }
  // An encrypted list file by its kind word ("Song", "Recently-Song").
  void write_list(std::string_view word, std::string_view text) {
    ASSERT_TRUE(
        rewrite_encrypted_text(ensure_program_path(list_path(word)), data_password(word), text));
  }
  std::string list_text(std::string_view word) const {
    return read_encrypted_text(program_path(list_path(word)), data_password(word)).text;
  }
  static std::string raw_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // Lines joined with CR LF after each.
  static std::string lines(std::initializer_list<std::string> items) {
    std::string text;
    for (const std::string& line : items) text += line + "\r\n";
    return text;
  }

  // A song line of site {1} whose address ends in url.
  static std::string song(std::string_view title, std::string_view url,
                          std::string_view time = "") {
    return std::string(title) + "，‘5’!@" + std::string(time) + "@!{1}[step7]()http://m/" +
           std::string(url);
  }

  TempFolder folder;
  ItemState items;
  std::vector<platform::ui::DialogRequest> boxes;
  std::deque<platform::ui::DialogAnswer> answers;
};
