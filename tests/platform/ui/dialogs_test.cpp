/*
 * Checks the dialog calls in two ways: answered by a responder that takes the place of the screen,
 * and run for real. With the fixture's responder a call arrives as a DialogRequest, is recorded in
 * seen, and gets the front entry of answers, which becomes the call's return value. Without one
 * the call blocks while the dialog is open, so a test that acts on the dialog arms a timer before
 * it. Narrow strings are GBK and are converted with code page 936 before they are compared with Qt
 * text.
 */
#include "platform/ui/dialogs.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/folder_dialog.h"
#include "tests/platform/ui/ui_test_support.h"

namespace {

using namespace platform::ui;

// Records every box and answers from a queue.
class Responder : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The lambda holds this, so TearDown has to remove it before the fixture dies.
    set_dialog_responder([this](const DialogRequest& r) {
      seen.push_back(r);
      // An empty queue gives a default answer, which a plain message box returns as answer_ok.
      DialogAnswer a = answers.empty() ? DialogAnswer{} : answers.front();
      if (!answers.empty()) answers.erase(answers.begin());
      return a;
    });
  }
  void TearDown() override { set_dialog_responder({}); }
  std::vector<DialogRequest> seen;
  std::vector<DialogAnswer> answers;
};

TEST_F(Responder, MessageBoxesAreRecordedAndAnswered) {
  Window main("main", "Tessarin 2.244", {0, 0, 300, 200});
  // A box with no owner set goes to the main window, which is why seen[0] carries its caption.
  Window::set_main_window(main);
  answers = {{answer_no, ""}};
  MessageBox box;
  box.text = "当前还有定时项目正在运行，你确实要退出程序吗？";
  box.title = "询问：";
  box.icon = Icon::question;
  box.buttons = Buttons::yes_no;
  // Counted from 1, so of yes and no this picks no.
  box.default_button = 2;
  EXPECT_EQ(message_box(box), answer_no);
  EXPECT_EQ(message_box("热键冲突：Ctrl+Shift+Z。", "Tessarin提醒您：", Icon::warning), answer_ok);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].kind, DialogRequest::Kind::message);
  EXPECT_EQ(seen[0].title, "询问：");
  EXPECT_EQ(seen[0].text, "当前还有定时项目正在运行，你确实要退出程序吗？");
  EXPECT_EQ(seen[0].icon, Icon::question);
  EXPECT_EQ(seen[0].buttons, Buttons::yes_no);
  EXPECT_EQ(seen[0].default_button, 2);
  EXPECT_EQ(seen[0].owner, Owner::Kind::main_window);
  EXPECT_EQ(seen[0].owner_caption, "Tessarin 2.244");
  EXPECT_EQ(seen[1].icon, Icon::warning);

  MessageBox lonely;
  lonely.owner = Owner::nobody();
  lonely.timeout_ms = 5000;
  lonely.to_front = true;
  message_box(lonely);
  EXPECT_EQ(seen[2].owner, Owner::Kind::none);
  EXPECT_EQ(seen[2].timeout_ms, 5000);
  EXPECT_TRUE(seen[2].to_front);
  // Unset before it is destroyed, so that no later box takes a dead window for its owner.
  Window::set_main_window(Window());
  main.destroy();
}

// An empty text with ok is a real answer and comes back as an empty string. A cancel comes back as
// nullopt, and the text sent along with it is thrown away.
TEST_F(Responder, InputBoxCancelDiffersFromEmptyOk) {
  answers = {{answer_ok, ""}, {answer_cancel, "ignored"}, {answer_ok, "12"}};
  EXPECT_EQ(input_box("页数", "页数跳转", "1"), std::optional<std::string>(""));
  EXPECT_EQ(input_box("页数", "页数跳转", "1"), std::nullopt);
  InputBox number;
  number.prompt = "QQ号码：";
  number.title = "QQ临时会话";
  number.whole_number = true;
  EXPECT_EQ(input_box(number), std::optional<std::string>("12"));
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].kind, DialogRequest::Kind::input);
  EXPECT_EQ(seen[0].text, "页数");
  EXPECT_EQ(seen[0].initial, "1");
  EXPECT_TRUE(seen[2].whole_number);
}

// Three folder calls and two file calls use up the five answers in order. A folder call reports a
// cancel as an empty string, a file call as nullopt. Blanks and line ends around a chosen folder
// are trimmed.
TEST_F(Responder, FolderAndFileDialogs) {
  answers = {{answer_ok, "  /home/用户/下载 \r\n"},
             {answer_cancel, "/x"},
             {answer_ok, "  /home/用户/音乐  "},
             {answer_ok, "/tmp/a.txt"},
             {answer_ok, ""}};
  EXPECT_EQ(browse_for_folder("请选择文件夹", false, "/home", true), "/home/用户/下载");
  EXPECT_EQ(browse_for_folder("请选择文件夹", true, "/home", false), "");
  EXPECT_EQ(seen[0].kind, DialogRequest::Kind::folder);
  EXPECT_EQ(seen[0].initial, "/home");
  EXPECT_TRUE(seen[0].edit_box);
  EXPECT_TRUE(seen[1].include_files);
  EXPECT_EQ(browse_for_folder(), "/home/用户/音乐");
  EXPECT_EQ(seen[2].title, "请选择一个文件夹");
  EXPECT_FALSE(seen[2].include_files);
  EXPECT_FALSE(seen[2].edit_box);
  FileDialog save;
  save.save = true;
  save.title = "另存为";
  save.folder = "/tmp";
  save.file_name = "章节.txt";
  save.filter = "文本文档(*.txt)|*.txt";
  save.default_extension = "txt";
  EXPECT_EQ(file_dialog(save), std::optional<std::string>("/tmp/a.txt"));
  EXPECT_EQ(seen[3].kind, DialogRequest::Kind::save_file);
  EXPECT_EQ(seen[3].initial, "/tmp/章节.txt");
  EXPECT_EQ(seen[3].filter, "文本文档(*.txt)|*.txt");
  EXPECT_EQ(file_dialog(save), std::nullopt) << "an empty answer is a cancel";
}

// The worker's call is carried over to the UI thread and waits there for its answer. The UI thread
// must therefore keep handling events in wait_until; joining first would leave both threads
// waiting for each other.
TEST_F(Responder, AnsweredFromAWorkerThreadOnTheUiThread) {
  std::optional<int> answer;
  bool responder_on_ui = false;
  set_dialog_responder([&](const DialogRequest&) {
    responder_on_ui = on_ui_thread();
    return DialogAnswer{answer_retry, ""};
  });
  std::thread worker([&] { answer = message_box("x", "y", Icon::error, Buttons::retry_cancel); });
  EXPECT_TRUE(wait_until([&] { return answer.has_value(); }, 10000));
  worker.join();
  EXPECT_EQ(answer, answer_retry);
  EXPECT_TRUE(responder_on_ui);
}

// Without a responder the real box runs; it closes by itself after its time-out.
TEST_F(UiTest, RealMessageBoxClosesAfterItsTimeout) {
  MessageBox box;
  box.text = "保存成功！";
  box.title = "恭喜您：";
  box.icon = Icon::information;
  box.owner = Owner::nobody();
  box.timeout_ms = 100;
  EXPECT_EQ(message_box(box), answer_timeout);
}

TEST_F(UiTest, RealMessageBoxAnswersItsDefaultButton) {
  MessageBox box;
  box.text = "覆盖？";
  box.title = "添加";
  box.buttons = Buttons::yes_no;
  box.default_button = 2;
  box.owner = Owner::nobody();
  // The call below blocks, so the click is scheduled first and happens while the box is open.
  QTimer::singleShot(50, [] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* mb = dynamic_cast<QMessageBox*>(w); mb && mb->isVisible()) {
        EXPECT_EQ(mb->windowTitle(), QString::fromStdU16String(platform::to_utf16("添加", 936)));
        mb->defaultButton()->click();
      }
    }
  });
  EXPECT_EQ(message_box(box), answer_no);
}

// Once a file dialog shows, looks at it and closes it.
void when_file_dialog_shows(const std::function<void(QFileDialog*)>& look) {
  // The callback keeps a copy of look, because this function has returned by the time the timer
  // fires. What look refers to must live until the dialog has closed.
  QTimer::singleShot(50, [look] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* dialog = dynamic_cast<QFileDialog*>(w);
      if (dialog == nullptr || !dialog->isVisible()) continue;
      look(dialog);
      dialog->reject();
    }
  });
}

// The standard dialogs speak the program's language, and a filter whose caption names its
// patterns shows them once.
TEST_F(UiTest, TheSaveDialogIsInChineseAndShowsEachFilterOnce) {
  const auto text = [](std::string_view gbk) {
    return QString::fromStdU16String(platform::to_utf16(gbk, 936));
  };
  FileDialog d;
  d.save = true;
  d.title = "另存为";
  d.folder = std::filesystem::temp_directory_path().string();
  // Captions and patterns alternate between the bars. The first caption holds its whole pattern
  // and is shown alone; the second names *.mp3 but not *.wma, so both are added behind it; 全部
  // names none and gets (*.*).
  d.filter = "文本文档(*.txt)|*.txt|音乐(*.mp3)|*.mp3;*.wma|全部|*.*";
  d.default_extension = "txt";
  d.owner = Owner::nobody();
  QStringList filters, labels, buttons;
  bool seen = false;
  when_file_dialog_shows([&](QFileDialog* dialog) {
    seen = true;
    // This is the object name in Qt's own dialog; a desktop's native dialog would have no such
    // child.
    if (auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
      for (int i = 0; i < types->count(); ++i) filters << types->itemText(i);
    for (QLabel* label : dialog->findChildren<QLabel*>()) labels << label->text();
    for (QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>())
      for (QAbstractButton* button : box->buttons()) buttons << button->text();
  });
  EXPECT_FALSE(file_dialog(d).has_value());
  ASSERT_TRUE(seen);
  EXPECT_EQ(filters, (QStringList{text("文本文档(*.txt)"), text("音乐(*.mp3) (*.mp3 *.wma)"),
                                  text("全部 (*.*)")}));
  EXPECT_TRUE(labels.join(u'|').contains(text("文件名"))) << labels.join(u'|').toStdString();
  // "保存(&S)": the button keeps its mnemonic.
  EXPECT_EQ(buttons.filter(QRegularExpression(QStringLiteral("^%1(\\(&S\\))?$").arg(text("保存"))))
                .size(),
            1)
      << buttons.join(u'|').toStdString();
  EXPECT_TRUE(buttons.contains(text("取消"))) << buttons.join(u'|').toStdString();
}

// The folder dialog's list says what each entry is in Chinese too, folders included, for
// which Qt's own catalogue has no Chinese.
TEST_F(UiTest, TheFolderDialogNamesAFolderInChinese) {
  // The process id keeps runs at the same time out of each other's folder.
  const std::filesystem::path top =
      std::filesystem::temp_directory_path() / ("tessarin-folders-" + std::to_string(::getpid()));
  std::filesystem::create_directories(top / "songs");
  QStringList types;
  bool seen = false;
  when_file_dialog_shows([&](QFileDialog* dialog) {
    seen = true;
    // The list's model fills from a thread of its own: its rows are waited for.
    auto* view = dialog->findChild<QAbstractItemView*>(QStringLiteral("treeView"));
    // Looks up the root anew at each poll and stays empty until the row songs is there. Column 0
    // holds the name, column 2 the type.
    const auto folder_type = [&]() -> QString {
      if (view == nullptr || view->model() == nullptr) return {};
      const QModelIndex root = view->rootIndex();
      for (int row = 0; row < view->model()->rowCount(root); ++row)
        if (view->model()->index(row, 0, root).data().toString() == QStringLiteral("songs"))
          return view->model()->index(row, 2, root).data().toString();
      return {};
    };
    wait_until([&] { return !folder_type().isEmpty(); }, 10000);
    // After a time-out this adds an empty string, and the comparison below fails.
    types << folder_type();
  });
  EXPECT_EQ(browse_for_folder("请选择文件夹", false, top.string()), "");
  // Removed before the ASSERT, which would leave the test at once and the folders behind.
  std::filesystem::remove_all(top);
  ASSERT_TRUE(seen);
  EXPECT_EQ(types, QStringList{QString::fromStdU16String(platform::to_utf16("文件夹", 936))});
}

}  // namespace
