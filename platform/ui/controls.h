#pragma once
// Windows and controls of the user interface, as small handles over widgets of the
// user-interface thread. Every operation may be called from any thread (it runs there
// synchronously); events run on the user-interface thread. Text is GBK. A handle whose
// widget has gone does nothing and reads as empty. Controls are placed at the positions
// of their forms (left, top, width, height in pixels) and belong to their parent window.
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/keys.h"

namespace platform::ui {

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
};

class Menu;
class MenuBar;

class Control {
 public:
  Control();
  bool valid() const;

  // The form's control name ("超级列表框1").
  std::string name() const;
  void set_visible(bool visible);
  bool visible() const;
  // The one way a window is disabled: a window keeps its focused control while disabled,
  // and enabling it again gives that control the focus back (a list tells the screen reader
  // its selected row), as windows do on the desktop the program comes from.
  void set_enabled(bool enabled);
  bool enabled() const;
  void set_focus();
  bool has_focus() const;
  void set_geometry(const Rect& rect);
  Rect geometry() const;
  // The caption: a window's title, a button's or label's text ("&" marks the mnemonic).
  void set_caption(std::string_view gbk);
  std::string caption() const;
  // What a screen reader says for the control: its caption without the mnemonic marks, or
  // the caption of the label that names it (kept current as that caption changes), or else
  // this short description of its role ("列表"). Never the control's name in its form.
  void set_role_name(std::string_view role_gbk);
  std::string accessible_name() const;

  // Key presses while the control has the focus (see keys.h).
  void on_key(KeyHandler handler);
  void on_focus(std::function<void()> handler);
  // Right button released over the control.
  void on_right_click(std::function<void()> handler);
  // Sends a key press to the control as the user would (tests, and keys forwarded on).
  void send_key(int vk, int modifiers);

  // Opaque widget pointer for the rest of this layer.
  void* native() const;
  struct Impl;

 protected:
  explicit Control(std::shared_ptr<Impl> impl);
  std::shared_ptr<Impl> d_;
  friend class Menu;
};

// A top-level window: the main window and the sub-windows of the program.
class Window : public Control {
 public:
  Window() = default;
  Window(std::string_view name, std::string_view caption_gbk, const Rect& rect,
         const Window* owner = nullptr);

  void show();
  void hide();
  // Raises the window and gives it the keyboard focus.
  void bring_to_front();
  bool active() const;
  void minimize();
  bool minimized() const;
  // Shows the window normal (not minimised) and brings it to the front.
  void restore();
  // Asks the window to close, as its close box does: the close request handler decides.
  void request_close();
  // Destroys the window and its controls; the destroy handler runs first.
  void destroy();

  // Close box, Alt+F4: the handler returns true to allow the close (the default); a window
  // that closes is destroyed.
  void on_close_request(std::function<bool()> handler);
  void on_shown(std::function<void()> handler);
  void on_hidden(std::function<void()> handler);
  void on_destroy(std::function<void()> handler);

  MenuBar menu_bar();

  // The open top-level window of this program with exactly this caption, or an invalid
  // handle ("文件保存", "批量操作" ...).
  static Window find(std::string_view caption_gbk);

  // The main window owns the message boxes that name no other owner.
  static void set_main_window(const Window& window);
  static Window main_window();
};

class Label : public Control {
 public:
  Label() = default;
  Label(const Control& parent, std::string_view name, std::string_view caption_gbk,
        const Rect& rect);
  // The control this label names: its mnemonic moves the focus there, and a screen reader
  // reads the label's text for it.
  void set_buddy(const Control& control);
};

class Button : public Control {
 public:
  Button() = default;
  Button(const Control& parent, std::string_view name, std::string_view caption_gbk,
         const Rect& rect);
  void on_click(std::function<void()> handler);
  void click();
  void set_default(bool is_default);
};

class CheckBox : public Control {
 public:
  CheckBox() = default;
  CheckBox(const Control& parent, std::string_view name, std::string_view caption_gbk,
           const Rect& rect);
  void set_checked(bool checked);
  bool checked() const;
  // The user ticked or cleared it (not run by set_checked).
  void on_click(std::function<void()> handler);
  void click();
};

class Slider : public Control {
 public:
  Slider() = default;
  Slider(const Control& parent, std::string_view name, const Rect& rect, int minimum = 0,
         int maximum = 100);
  void set_range(int minimum, int maximum);
  void set_value(int value);
  int value() const;
  // The position was changed by the user (not by set_value).
  void on_changed(std::function<void(int)> handler);
};

class ProgressBar : public Control {
 public:
  ProgressBar() = default;
  ProgressBar(const Control& parent, std::string_view name, const Rect& rect);
  void set_range(int minimum, int maximum);
  void set_value(int value);
  int value() const;
};

// Single-line, masked (password) or multi-line edit box.
class Edit : public Control {
 public:
  enum class Kind { single_line, masked, multi_line };
  Edit() = default;
  Edit(const Control& parent, std::string_view name, const Rect& rect,
       Kind kind = Kind::single_line);
  // Turns the edit into one of another kind in place, keeping its text (a single-line
  // kind joins the lines), handlers, state and position in the form.
  void set_kind(Kind kind);
  Kind kind() const;
  void set_text(std::string_view gbk);
  std::string text() const;
  void set_read_only(bool read_only);
  void select_all();
  void set_max_length(int bytes);
  // Puts text at the caret, in place of the selection.
  void insert_text(std::string_view gbk);
  // Caret as a 0-based character index.
  int caret_position() const;
  void set_caret_position(int position);
  // The text was changed by the user.
  void on_changed(std::function<void()> handler);
};

// A read-only rich text view that a screen reader can walk with the caret.
class RichView : public Control {
 public:
  RichView() = default;
  RichView(const Control& parent, std::string_view name, const Rect& rect);
  void set_text(std::string_view gbk);
  std::string text() const;
  // The text of the line that holds the caret (without its line break).
  std::string caret_line() const;
  // Caret position as a 0-based character index, and moving it there.
  int caret_position() const;
  void set_caret_position(int position);
  std::string selected_text() const;
  void select_all();
  void select(int start, int length);
  void set_word_wrap(bool wrap);
  bool word_wrap() const;
};

// A combo box whose items carry a text and an integer value; editable combos have an edit
// part with its own events.
class ComboBox : public Control {
 public:
  ComboBox() = default;
  ComboBox(const Control& parent, std::string_view name, const Rect& rect, bool editable = false);
  // Returns the index of the new item.
  int add_item(std::string_view text_gbk, int value = 0);
  // An item whose text GBK cannot hold whole (a speech voice's name), in UTF-8, and an
  // item's text read so.
  int add_item_utf8(std::string_view text_utf8, int value = 0);
  std::string item_text_utf8(int index) const;
  void insert_item(int index, std::string_view text_gbk, int value = 0);
  void remove_item(int index);
  void clear();
  int count() const;
  std::string item_text(int index) const;
  int item_value(int index) const;
  void set_item_text(int index, std::string_view text_gbk);
  void set_item_value(int index, int value);
  // Index of the first item with this value or text, -1 when none.
  int find_value(int value) const;
  int find_text(std::string_view text_gbk) const;
  // Current item, 0-based, -1 for none. Setting it does not run on_selected.
  int current() const;
  void set_current(int index);
  // The text of the edit part (editable) or of the current item.
  std::string text() const;
  void set_text(std::string_view gbk);
  void show_list(bool shown);
  // The user chose an item (index).
  void on_selected(std::function<void(int)> handler);
  // The user changed the edit part's text.
  void on_edit_changed(std::function<void()> handler);
};

// A list view in report mode: columns, rows of cells, single selection.
class ListView : public Control {
 public:
  ListView() = default;
  ListView(const Control& parent, std::string_view name, const Rect& rect);

  int insert_column(int index, std::string_view title_gbk, int width = 100);
  void delete_column(int index);
  int column_count() const;
  void set_column_title(int index, std::string_view title_gbk);
  std::string column_title(int index) const;
  void set_column_width(int index, int width);

  // Rows: appending or inserting gives the row's index; the text goes to column 0.
  int append_row(std::string_view text_gbk);
  int insert_row(int index, std::string_view text_gbk);
  // Appends a page of rows, growing the list once: far cheaper than a row at a time. Row r
  // shows cells[row_ends[r - 1] .. row_ends[r]) (from 0 for the first row), column 0
  // first; cells beyond the list's columns are ignored. With check boxes, the new rows are
  // ticked as `checked` says.
  void append_rows(std::span<const std::string_view> cells_gbk, std::span<const size_t> row_ends,
                   bool checked = false);
  void delete_row(int index);
  void clear();
  int row_count() const;
  void set_cell(int row, int column, std::string_view text_gbk);
  std::string cell(int row, int column) const;

  // Selection, 0-based; -1 for none. Setting it scrolls the row into view and runs the
  // selection change event, as the list does.
  int selected() const;
  void set_selected(int row);
  int top_row() const;

  void set_check_boxes(bool on);
  bool checked(int row) const;
  void set_checked(int row, bool checked);
  // Ticks or clears every row at once, as checked(row) says: the views hear it once.
  void set_checked_rows(const std::function<bool(int row)>& checked);
  // One click (not a double click) activates a row.
  void set_one_click_activation(bool on);

  void on_selection_changed(std::function<void(int row)> handler);
  void on_double_click(std::function<void(int row)> handler);
  void on_activated(std::function<void(int row)> handler);
  void on_check_changed(std::function<void(int row, bool checked)> handler);
  // The screen position of a row (for pop-up menus), or of the list when row is -1.
  void row_point(int row, int& x, int& y) const;
};

}  // namespace platform::ui
