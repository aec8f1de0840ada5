/*
 * Shows modal message, input, file and folder boxes, or hands them to an installed responder. A
 * public call crosses to the user-interface thread through sync and takes a copy of the responder;
 * it then either fills a DialogRequest and turns the reply into a result, or builds a Qt dialog
 * inside an OwnedBox and runs it. Because exec spins an event loop, the owner can be destroyed
 * while the box is up and take the box with it, so code after exec must ask owned.get() before it
 * touches the dialog again. Text passes through q on its way into Qt and through gbk on its way
 * out.
 */
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

#include <mutex>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/folder_dialog.h"
#include "platform/ui/internal.h"

namespace platform::ui {

using detail::gbk;
using detail::q;
using detail::sync;

namespace {

// Guards current_responder, which may be replaced from one thread while the user-interface thread
// reads it.
std::mutex responder_lock;
DialogResponder current_responder;

// Returns a copy, so the lock is released before the responder runs. A responder may therefore ask
// for another box or install a new responder without a deadlock.
DialogResponder responder() {
  std::lock_guard lock(responder_lock);
  return current_responder;
}

// The window a box belongs to: the one it names; otherwise the window of ours that is
// active when the box is asked for, where the user stands and where the focus goes back
// when the box closes; otherwise the main window, or none for a box asked for unowned.
// A disabled window is never an owner: the focus could not go back to it.
QWidget* owner_widget(const Owner& owner) {
  if (owner.kind == Owner::Kind::window)
    return owner.window ? static_cast<QWidget*>(owner.window->native()) : nullptr;
  // This test stands before the one for none, so even a box asked for unowned gets the active
  // window when there is an enabled one.
  if (QWidget* active = QApplication::activeWindow(); active && active->isEnabled()) return active;
  if (owner.kind == Owner::Kind::none) return nullptr;
  Window main = Window::main_window();
  return main.valid() ? static_cast<QWidget*>(main.native()) : nullptr;
}

// The owner of a box while it is shown. The box lives on the heap, so that an owner that
// goes meanwhile takes the box with it instead of deleting it a second time; once the box
// has closed, the owner is the active window again with its focused control.
template <class Box>
class OwnedBox {
 public:
  // The focused control is noted before the box exists, because showing the box moves the focus
  // away from it.
  explicit OwnedBox(const Owner& owner)
      : owner_(owner_widget(owner)), focus_(owner_ ? owner_->focusWidget() : nullptr) {
    box_ = new Box(owner_.data());
  }
  OwnedBox(const OwnedBox&) = delete;
  OwnedBox& operator=(const OwnedBox&) = delete;
  // Deletes the box first, which does nothing if it already went with its owner, and then returns
  // the focus. An owner that is gone or hidden gets no focus back.
  ~OwnedBox() {
    delete box_.data();
    if (!owner_ || !owner_->isVisible()) return;
    // The window manager hands the focus back to the owner while the box goes; Qt may pass
    // that focus on to the box that is going, and then no window is active to Qt or to a
    // screen reader although the owner has the focus. Once events have run, the owner is
    // made the active window again (enabled by then, when it was disabled for the box).
    QTimer::singleShot(0, owner_.data(), [owner = owner_] {
      // Acts when no window is active to Qt, so a window of ours that was activated in the
      // meantime keeps the focus.
      if (owner && owner->isVisible() && owner->isEnabled() &&
          QApplication::activeWindow() == nullptr)
        QApplication::setActiveWindow(owner);
    });
    // A disabled owner cannot be activated now; the timer queued above gets its chance once the
    // owner is enabled again.
    if (!owner_->isEnabled()) return;
    owner_->activateWindow();
    // The old control may have been deleted, moved to another window or disabled while the box was
    // up; in those cases the owner is activated without choosing a control.
    if (focus_ && focus_->window() == owner_ && focus_->isEnabled() && owner_->isActiveWindow())
      focus_->setFocus(Qt::OtherFocusReason);
  }
  // The box; null once it has gone with its owner.
  Box* get() const { return box_.data(); }
  Box* operator->() const { return box_.data(); }

 private:
  // The order of these two matters: members are initialised in declaration order, and focus_ is
  // computed from owner_.
  QPointer<QWidget> owner_;
  QPointer<QWidget> focus_;
  QPointer<Box> box_;
};

// Fills the part that the kinds of request share. The owner kind is reported as asked for, while
// the caption is that of the window actually found: a box asked for unowned while a window is
// active reports none together with that window's caption.
DialogRequest request_for(DialogRequest::Kind kind, const Owner& owner) {
  DialogRequest r;
  r.kind = kind;
  r.owner = owner.kind;
  if (QWidget* w = owner_widget(owner)) {
    r.owner_caption = gbk(w->windowTitle());
  } else if (owner.kind == Owner::Kind::main_window) {
    r.owner = Owner::Kind::none;  // no main window yet: the box has no owner
  }
  return r;
}

// One button of a message box. The position of a row in its list is what default_button counts, so
// reordering rows changes which button is the default.
struct ButtonRow {
  const char* caption;
  int answer;
  QMessageBox::ButtonRole role;
};

// Lists the buttons of a set in order, with the answer for each. A set without a cancel row gets
// no explicit escape button in show_message_box; what Escape does is then left to Qt, which goes
// by the roles given here.
std::vector<ButtonRow> button_rows(Buttons buttons) {
  switch (buttons) {
    case Buttons::ok:
      return {{"确定", answer_ok, QMessageBox::AcceptRole}};
    case Buttons::ok_cancel:
      return {{"确定", answer_ok, QMessageBox::AcceptRole},
              {"取消", answer_cancel, QMessageBox::RejectRole}};
    case Buttons::abort_retry_ignore:
      return {{"中止(&A)", answer_abort, QMessageBox::RejectRole},
              {"重试(&R)", answer_retry, QMessageBox::AcceptRole},
              {"忽略(&I)", answer_ignore, QMessageBox::ActionRole}};
    case Buttons::yes_no_cancel:
      return {{"是(&Y)", answer_yes, QMessageBox::YesRole},
              {"否(&N)", answer_no, QMessageBox::NoRole},
              {"取消", answer_cancel, QMessageBox::RejectRole}};
    case Buttons::yes_no:
      return {{"是(&Y)", answer_yes, QMessageBox::YesRole},
              {"否(&N)", answer_no, QMessageBox::NoRole}};
    case Buttons::retry_cancel:
      return {{"重试(&R)", answer_retry, QMessageBox::AcceptRole},
              {"取消", answer_cancel, QMessageBox::RejectRole}};
  }
  // Reached for a value outside the enumeration: the box still gets one button to close it.
  return {{"确定", answer_ok, QMessageBox::AcceptRole}};
}

QMessageBox::Icon qt_icon(Icon icon) {
  switch (icon) {
    case Icon::information:
      return QMessageBox::Information;
    case Icon::warning:
      return QMessageBox::Warning;
    case Icon::question:
      return QMessageBox::Question;
    case Icon::error:
      return QMessageBox::Critical;
    case Icon::none:
      break;
  }
  return QMessageBox::NoIcon;
}

// Has to be called before exec. The window flag must be set before the window is shown, since
// changing it later hides the window, while raising and activating wait for the first turn of the
// event loop, when the window is up. With w as the context, the call is dropped if the box is
// deleted first.
void come_forward(QWidget* w, bool to_front) {
  if (to_front) w->setWindowFlag(Qt::WindowStaysOnTopHint, true);
  QTimer::singleShot(0, w, [w] {
    w->raise();
    w->activateWindow();
  });
}

// Builds the box, runs it and maps the clicked button back to its answer through the list of
// pairs, since exec's own return value does not carry our answer numbers.
int show_message_box(const MessageBox& box) {
  OwnedBox<QMessageBox> owned(box.owner);
  QMessageBox& mb = *owned.get();
  mb.setWindowTitle(q(box.title));
  mb.setText(q(box.text));
  mb.setIcon(qt_icon(box.icon));
  // Plain text keeps a message that contains something like "<b>" from being read as markup.
  mb.setTextFormat(Qt::PlainText);
  const std::vector<ButtonRow> rows = button_rows(box.buttons);
  std::vector<std::pair<QAbstractButton*, int>> buttons;
  QAbstractButton* escape = nullptr;
  for (const ButtonRow& row : rows) {
    QPushButton* b = mb.addButton(q(row.caption), row.role);
    buttons.emplace_back(b, row.answer);
    // Escape and the close button act as Cancel, or as the sole button of a box that has just one.
    if (row.answer == answer_cancel || (rows.size() == 1)) escape = b;
  }
  // Turns the count from 1 into an index from 0 and falls back to the first button when out of
  // range: with yes_no_cancel, 2 gives index 1 (No), while 0 or 4 gives index 0 (Yes).
  const int index = box.default_button >= 1 && box.default_button <= static_cast<int>(rows.size())
                        ? box.default_button - 1
                        : 0;
  mb.setDefaultButton(static_cast<QPushButton*>(buttons[index].first));
  if (escape) mb.setEscapeButton(escape);
  bool timed_out = false;
  if (box.timeout_ms > 0) {
    // The flag is needed because closing with done leaves no clicked button, which would otherwise
    // look like any other dismissal. The timer is bound to the box, so it cannot fire after the
    // box has been deleted.
    QTimer::singleShot(box.timeout_ms, &mb, [&mb, &timed_out] {
      timed_out = true;
      mb.done(0);
    });
  }
  come_forward(&mb, box.to_front);
  mb.exec();
  // Must come first: if the box went with its owner, mb refers to a deleted object. The escape
  // pointer is merely compared with null here, not followed.
  if (owned.get() == nullptr) return escape ? answer_cancel : answer_ok;
  if (timed_out) return answer_timeout;
  for (const auto& [button, answer] : buttons)
    if (mb.clickedButton() == button) return answer;
  // The box was closed without a click on one of the listed buttons.
  return escape ? answer_cancel : answer_ok;
}

// The label, edit and buttons are children of the dialog and are deleted with it, so none of them
// is freed here.
std::optional<std::string> show_input_box(const InputBox& box) {
  OwnedBox<QDialog> owned(box.owner);
  QDialog& dialog = *owned.get();
  dialog.setWindowTitle(q(box.title));
  auto* layout = new QVBoxLayout(&dialog);
  auto* prompt = new QLabel(q(box.prompt), &dialog);
  prompt->setTextFormat(Qt::PlainText);
  auto* edit = new QLineEdit(q(box.initial), &dialog);
  prompt->setBuddy(edit);
  // Lets a screen reader announce the prompt when the edit field gets the focus.
  edit->setAccessibleName(prompt->text());
  // Filters typing down to digits but sets no limit: an empty field and a number too large for an
  // int both pass, so the caller must check before converting.
  if (box.whole_number)
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
  // With the initial text selected, the first typed character replaces it.
  edit->selectAll();
  auto* buttons = new QDialogButtonBox(&dialog);
  QPushButton* ok = buttons->addButton(q(box.ok_caption.empty() ? "确定" : box.ok_caption),
                                       QDialogButtonBox::AcceptRole);
  buttons->addButton(q(box.cancel_caption.empty() ? "取消" : box.cancel_caption),
                     QDialogButtonBox::RejectRole);
  // Makes Enter in the edit field accept the dialog.
  ok->setDefault(true);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(prompt);
  layout->addWidget(edit);
  layout->addWidget(buttons);
  come_forward(&dialog, false);
  // The order counts: exec runs first, then the check that the dialog survived, because edit was
  // deleted along with it if it did not.
  if (dialog.exec() != QDialog::Accepted || owned.get() == nullptr) return std::nullopt;
  return gbk(edit->text());
}

// "文本文档(*.txt)|*.txt|所有文件(*.*)|*.*" -> the name filters of a Qt dialog.
QStringList name_filters(const std::string& filter) {
  // Walks the text in pairs of caption and patterns; a last caption without patterns is dropped.
  // Patterns are separated by semicolons on the way in and by spaces for Qt, so
  // "Audio|*.mp3;*.wav" becomes "Audio (*.mp3 *.wav)", while "Text(*.txt)|*.txt" keeps its caption
  // unchanged.
  QStringList out;
  const QStringList parts = q(filter).split(u'|');
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(u';', u' ');
    // A caption that already ends in its patterns shows them once; the dialog reads the
    // patterns from the last parentheses.
    const QString shown = QStringLiteral("(%1)").arg(patterns);
    if (parts[i].endsWith(shown))
      out << parts[i];
    else
      out << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
  }
  return out;
}

// Qt's own dialog, so that it looks and speaks the same on every desktop.
void prepare_file_dialog(QFileDialog& dialog, const QString& title, const QString& folder) {
  // Set before the other properties, because Qt expects this option to be chosen before the dialog
  // is configured or shown.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setWindowTitle(title);
  dialog.setDirectory(folder);
}

// Strips blanks and line ends from both ends; text made of nothing else becomes "". Working byte
// by byte does not split a GBK character, as second bytes start at 0x40, above the four characters
// tested.
std::string trimmed(std::string text) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && space(text.back())) text.pop_back();
  size_t start = 0;
  while (start < text.size() && space(text[start])) ++start;
  return text.substr(start);
}

}  // namespace

// The exchange happens under one lock, so no other thread sees the moment between the two moves. A
// caller can keep the returned responder and install it again later.
DialogResponder set_dialog_responder(DialogResponder r) {
  std::lock_guard lock(responder_lock);
  DialogResponder previous = std::move(current_responder);
  current_responder = std::move(r);
  return previous;
}

// The responder is looked up inside sync, so it runs on the same thread as a real box would. The
// box is captured by reference, which works because the caller waits for the result.
int message_box(const MessageBox& box) {
  return sync([&] {
    if (DialogResponder answer = responder()) {
      DialogRequest r = request_for(DialogRequest::Kind::message, box.owner);
      r.title = box.title;
      r.text = box.text;
      r.icon = box.icon;
      r.buttons = box.buttons;
      r.default_button = box.default_button;
      r.timeout_ms = box.timeout_ms;
      r.to_front = box.to_front;
      // The button is returned as given, so a responder can answer answer_timeout at once without
      // time passing.
      return answer(r).button;
    }
    return show_message_box(box);
  });
}

int message_box(std::string_view text, std::string_view title, Icon icon, Buttons buttons) {
  MessageBox box;
  box.text = std::string(text);
  box.title = std::string(title);
  box.icon = icon;
  box.buttons = buttons;
  return message_box(box);
}

std::optional<std::string> input_box(const InputBox& box) {
  return sync([&]() -> std::optional<std::string> {
    if (DialogResponder answer = responder()) {
      DialogRequest r = request_for(DialogRequest::Kind::input, box.owner);
      r.title = box.title;
      r.text = box.prompt;
      r.initial = box.initial;
      r.whole_number = box.whole_number;
      DialogAnswer a = answer(r);
      // The button decides, not the text: OK with empty text is a valid answer "", as in the real
      // box.
      if (a.button != answer_ok) return std::nullopt;
      return a.text;
    }
    return show_input_box(box);
  });
}

std::optional<std::string> input_box(std::string_view prompt, std::string_view title,
                                     std::string_view initial) {
  InputBox box;
  box.prompt = std::string(prompt);
  box.title = std::string(title);
  box.initial = std::string(initial);
  return input_box(box);
}

std::optional<std::string> file_dialog(const FileDialog& d) {
  return sync([&]() -> std::optional<std::string> {
    if (DialogResponder answer = responder()) {
      DialogRequest r = request_for(
          d.save ? DialogRequest::Kind::save_file : DialogRequest::Kind::open_file, d.owner);
      r.title = d.title;
      // Joins folder and name as far as they are given: "/home/u" and "a.txt" give
      // "/home/u/a.txt", a missing name gives "/home/u", and a missing folder gives "a.txt".
      r.initial = d.folder.empty() ? d.file_name
                                   : d.folder + (d.file_name.empty() ? "" : "/" + d.file_name);
      r.filter = d.filter;
      r.default_extension = d.default_extension;
      DialogAnswer a = answer(r);
      // Unlike an input box, an OK without a path counts as cancelled.
      if (a.button != answer_ok || a.text.empty()) return std::nullopt;
      return a.text;
    }
    OwnedBox<QFileDialog> owned(d.owner);
    QFileDialog& dialog = *owned.get();
    prepare_file_dialog(dialog, q(d.title), q(d.folder));
    dialog.setAcceptMode(d.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving accepts a name that does not exist yet; opening insists on an existing file.
    dialog.setFileMode(d.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!d.filter.empty()) dialog.setNameFilters(name_filters(d.filter));
    if (!d.default_extension.empty()) dialog.setDefaultSuffix(q(d.default_extension));
    if (!d.file_name.empty()) dialog.selectFile(q(d.file_name));
    // Evaluated from left to right: the selection may be read once the dialog is known to have
    // been accepted and to exist still.
    if (dialog.exec() != QDialog::Accepted || owned.get() == nullptr ||
        dialog.selectedFiles().isEmpty())
      return std::nullopt;
    return gbk(dialog.selectedFiles().first());
  });
}

std::vector<std::string> open_files_dialog(const FileDialog& d) {
  return sync([&]() -> std::vector<std::string> {
    std::vector<std::string> paths;
    if (DialogResponder answer = responder()) {
      DialogRequest r = request_for(DialogRequest::Kind::open_file, d.owner);
      r.title = d.title;
      r.initial = d.folder;
      r.filter = d.filter;
      r.multiple = true;
      DialogAnswer a = answer(r);
      if (a.button != answer_ok) return paths;
      size_t from = 0;
      // Cuts the answer at line feeds and skips empty lines; the last path needs no line feed. For
      // "a\n\nb", from goes 0, 2, 3 and the result is "a" and "b".
      while (from < a.text.size()) {
        size_t end = a.text.find('\n', from);
        if (end == std::string::npos) end = a.text.size();
        if (end > from) paths.push_back(a.text.substr(from, end - from));
        from = end + 1;
      }
      return paths;
    }
    OwnedBox<QFileDialog> owned(d.owner);
    QFileDialog& dialog = *owned.get();
    prepare_file_dialog(dialog, q(d.title), q(d.folder));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    // "*.mp3" also shows "SONG.MP3", as on the system the filters come from.
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    if (!d.filter.empty()) dialog.setNameFilters(name_filters(d.filter));
    if (dialog.exec() != QDialog::Accepted || owned.get() == nullptr) return paths;
    for (const QString& file : dialog.selectedFiles()) paths.push_back(gbk(file));
    return paths;
  });
}

// The choice is trimmed on both paths, so a responder and the dialog give the same form. The
// edit_box wish is passed to the responder alone; Qt's dialog has a field for typing a path in any
// case.
std::string browse_for_folder(std::string_view title, bool include_files,
                              std::string_view initial_folder, bool edit_box, bool /*new_style*/) {
  return sync([&]() -> std::string {
    if (DialogResponder answer = responder()) {
      DialogRequest r = request_for(DialogRequest::Kind::folder, Owner::main());
      r.title = std::string(title);
      r.initial = std::string(initial_folder);
      r.include_files = include_files;
      r.edit_box = edit_box;
      DialogAnswer a = answer(r);
      return a.button == answer_ok ? trimmed(a.text) : std::string();
    }
    OwnedBox<QFileDialog> owned(Owner::main());
    QFileDialog& dialog = *owned.get();
    prepare_file_dialog(dialog, q(title), q(initial_folder));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, !include_files);
    if (dialog.exec() != QDialog::Accepted || owned.get() == nullptr ||
        dialog.selectedFiles().isEmpty())
      return {};
    return trimmed(gbk(dialog.selectedFiles().first()));
  });
}

}  // namespace platform::ui
