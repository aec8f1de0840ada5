/*
 * Translates keys between Qt's values and Windows virtual-key codes, and Qt modifier masks into
 * the modifier sum. Letters, digits and function keys are shifted by arithmetic, since both sides
 * number them consecutively; other keys are looked up in two constant tables where the first
 * matching row wins. The two directions are not exact inverses: several Qt keys share one code,
 * and number-pad codes come back as ordinary keys. Nothing here changes state.
 */
#include "platform/ui/keys.h"

#include <qnamespace.h>
#include <QtGlobal>
#include <iterator>

namespace platform::ui {

namespace {

struct KeyRow {
  int qt;
  int vk;
};

// One table between Qt keys and virtual-key codes. Where several Qt keys share a code (a
// symbol and its shifted form), the unshifted one comes first: it is the one qt_key_from_vk
// gives. Letters and digits are mapped by rule below the table.
constexpr KeyRow key_table[] = {
    {Qt::Key_Backspace, vk::back},
    {Qt::Key_Tab, vk::tab},
    {Qt::Key_Backtab, vk::tab},
    {Qt::Key_Clear, vk::clear},
    {Qt::Key_Return, vk::enter},
    {Qt::Key_Enter, vk::enter},
    {Qt::Key_Shift, vk::shift},
    {Qt::Key_Control, vk::control},
    {Qt::Key_Alt, vk::menu_alt},
    {Qt::Key_Pause, vk::pause},
    {Qt::Key_CapsLock, vk::capital},
    {Qt::Key_Escape, vk::escape},
    {Qt::Key_Space, vk::space},
    {Qt::Key_PageUp, vk::prior},
    {Qt::Key_PageDown, vk::next},
    {Qt::Key_End, vk::end},
    {Qt::Key_Home, vk::home},
    {Qt::Key_Left, vk::left},
    {Qt::Key_Up, vk::up},
    {Qt::Key_Right, vk::right},
    {Qt::Key_Down, vk::down},
    {Qt::Key_Printer, vk::print},
    {Qt::Key_Print, vk::snapshot},
    {Qt::Key_Insert, vk::insert},
    {Qt::Key_Delete, vk::del},
    {Qt::Key_Help, vk::help},
    {Qt::Key_Meta, vk::lwin},
    {Qt::Key_Super_L, vk::lwin},
    {Qt::Key_Super_R, vk::rwin},
    {Qt::Key_Menu, vk::apps},
    {Qt::Key_NumLock, vk::numlock},
    {Qt::Key_ScrollLock, vk::scroll},
    {Qt::Key_Semicolon, vk::oem_1},
    {Qt::Key_Colon, vk::oem_1},
    {Qt::Key_Equal, vk::oem_plus},
    {Qt::Key_Plus, vk::oem_plus},
    {Qt::Key_Comma, vk::oem_comma},
    {Qt::Key_Less, vk::oem_comma},
    {Qt::Key_Minus, vk::oem_minus},
    {Qt::Key_Underscore, vk::oem_minus},
    {Qt::Key_Period, vk::oem_period},
    {Qt::Key_Greater, vk::oem_period},
    {Qt::Key_Slash, vk::oem_2},
    {Qt::Key_Question, vk::oem_2},
    {Qt::Key_QuoteLeft, vk::oem_3},
    {Qt::Key_AsciiTilde, vk::oem_3},
    {Qt::Key_BracketLeft, vk::oem_4},
    {Qt::Key_BraceLeft, vk::oem_4},
    {Qt::Key_Backslash, vk::oem_5},
    {Qt::Key_Bar, vk::oem_5},
    {Qt::Key_BracketRight, vk::oem_6},
    {Qt::Key_BraceRight, vk::oem_6},
    {Qt::Key_Apostrophe, vk::oem_7},
    {Qt::Key_QuoteDbl, vk::oem_7},
    // Shifted digits of a US keyboard.
    {Qt::Key_ParenRight, '0'},
    {Qt::Key_Exclam, '1'},
    {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},
    {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},
    {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},
    // Media keys.
    {Qt::Key_VolumeMute, 0xAD},
    {Qt::Key_VolumeDown, 0xAE},
    {Qt::Key_VolumeUp, 0xAF},
    {Qt::Key_MediaNext, 0xB0},
    {Qt::Key_MediaPrevious, 0xB1},
    {Qt::Key_MediaStop, 0xB2},
    {Qt::Key_MediaTogglePlayPause, 0xB3},
    {Qt::Key_MediaPlay, 0xB3},
};

// Each of these Qt keys also stands in key_table with its main-keyboard code, so the keypad flag
// decides: Key_Asterisk is 0x6A here but '8' there.
constexpr KeyRow keypad_table[] = {
    {Qt::Key_Asterisk, vk::multiply}, {Qt::Key_Plus, vk::add},     {Qt::Key_Minus, vk::subtract},
    {Qt::Key_Period, vk::decimal},    {Qt::Key_Slash, vk::divide},
};

}  // namespace

// A keypad key found neither among the digits nor in keypad_table falls through to the general
// rules, so Key_Enter gives 0x0D with or without the flag.
int vk_from_qt_key(int qt_key, bool keypad) {
  if (keypad) {
    if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) return vk::numpad0 + (qt_key - Qt::Key_0);
    for (const KeyRow& row : keypad_table)
      if (row.qt == qt_key) return row.vk;
  }
  if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) return 'A' + (qt_key - Qt::Key_A);
  if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) return '0' + (qt_key - Qt::Key_0);
  // Key_F5 gives 0x70 + 4 = 0x74.
  if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F24) return vk::f1 + (qt_key - Qt::Key_F1);
  for (const KeyRow& row : key_table)
    if (row.qt == qt_key) return row.vk;
  return 0;
}

int qt_key_from_vk(int code) {
  if (code >= 'A' && code <= 'Z') return Qt::Key_A + (code - 'A');
  // Digits are answered before the tables are searched, so the shifted-digit rows of key_table
  // serve only vk_from_qt_key.
  if (code >= '0' && code <= '9') return Qt::Key_0 + (code - '0');
  if (code >= vk::f1 && code < vk::f1 + 24) return Qt::Key_F1 + (code - vk::f1);
  // The keypad origin is lost: 0x65 gives Key_5, which converts back to 0x35 unless the caller
  // passes keypad as true.
  if (code >= vk::numpad0 && code <= vk::numpad0 + 9) return Qt::Key_0 + (code - vk::numpad0);
  for (const KeyRow& row : keypad_table)
    if (row.vk == code) return row.qt;
  // Row order settles shared codes: 0x0D gives Key_Return rather than Key_Enter, and 0x5B gives
  // Key_Meta.
  for (const KeyRow& row : key_table)
    if (row.vk == code) return row.qt;
  return 0;
}

// Ctrl+Shift gives 1 + 2 = 3. Other bits, such as Meta or keypad, are dropped. These values differ
// from the hot_ flags of hotkeys.h, where 1 is Alt, so a sum must not be passed on as hot-key
// modifiers.
int modifier_sum_from_qt(int qt_modifiers) {
  int sum = 0;
  if (qt_modifiers & Qt::ControlModifier) sum += mod_ctrl;
  if (qt_modifiers & Qt::ShiftModifier) sum += mod_shift;
  if (qt_modifiers & Qt::AltModifier) sum += mod_alt;
  return sum;
}

}  // namespace platform::ui
