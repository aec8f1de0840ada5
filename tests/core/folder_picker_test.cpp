/*
 * Checks browse_for_folder without a user: a dialog responder records each request and returns a
 * prepared answer.
 */
#include "core/folder_picker.h"

#include <gtest/gtest.h>

#include "platform/ui/dialogs.h"
#include "platform/ui/ui.h"

namespace {

using namespace platform::ui;

TEST(BrowseForFolder, GoesThroughThePickerAndTrims) {
  ensure_application();
  std::vector<DialogRequest> seen;
  DialogAnswer answer{answer_ok, "  /home/用户/音乐  "};
  set_dialog_responder([&](const DialogRequest& r) {
    seen.push_back(r);
    return answer;
  });
  EXPECT_EQ(browse_for_folder(), "/home/用户/音乐");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].kind, DialogRequest::Kind::folder);
  EXPECT_EQ(seen[0].title, "请选择一个文件夹");

  // The responder holds answer by reference, so this assignment changes its next reply.
  answer = {answer_cancel, "/ignored"};
  EXPECT_EQ(browse_for_folder("选择下载文件夹", true, "/tmp", true), "");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].initial, "/tmp");
  EXPECT_TRUE(seen[1].include_files);
  EXPECT_TRUE(seen[1].edit_box);
  // Clears the responder, which refers to locals of this test.
  set_dialog_responder({});
}

}  // namespace
