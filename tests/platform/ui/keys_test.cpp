/*
 * Checks the translation between Qt key codes and Windows virtual-key numbers in both directions,
 * and the packing of Qt modifier flags into one small number. The two key tests walk tables of
 * pairs. Several Qt keys share one virtual key, so the way back is tested against the single Qt
 * key that each number returns.
 */
#include "platform/ui/keys.h"

#include <gtest/gtest.h>

#include <qnamespace.h>
#include <QtGlobal>

namespace {

using namespace platform::ui;

// Qt gives a keypad key the same code as its twin on the main block, so the flag decides:
// Qt::Key_Plus is 0x6B with it and 0xBB without. A vk of 0 means that no virtual key fits.
struct KeyCase {
  int qt;
  bool keypad;
  int vk;
};

TEST(Keys, QtKeysMapToVirtualKeys) {
  // Shifted characters map to the key that types them on a US layout: the exclamation mark gives
  // 0x31, the key of 1, and the tilde shares 0xC0 with the backquote.
  const KeyCase cases[] = {
      {Qt::Key_A, false, 0x41},         {Qt::Key_Z, false, 0x5A},
      {Qt::Key_0, false, 0x30},         {Qt::Key_9, false, 0x39},
      {Qt::Key_F1, false, 0x70},        {Qt::Key_F12, false, 0x7B},
      {Qt::Key_Return, false, 0x0D},    {Qt::Key_Enter, false, 0x0D},
      {Qt::Key_Backspace, false, 0x08}, {Qt::Key_Escape, false, 0x1B},
      {Qt::Key_Space, false, 0x20},     {Qt::Key_PageUp, false, 0x21},
      {Qt::Key_PageDown, false, 0x22},  {Qt::Key_End, false, 0x23},
      {Qt::Key_Home, false, 0x24},      {Qt::Key_Left, false, 0x25},
      {Qt::Key_Up, false, 0x26},        {Qt::Key_Right, false, 0x27},
      {Qt::Key_Down, false, 0x28},      {Qt::Key_Insert, false, 0x2D},
      {Qt::Key_Delete, false, 0x2E},    {Qt::Key_Menu, false, 0x5D},
      {Qt::Key_Tab, false, 0x09},       {Qt::Key_Backtab, false, 0x09},
      {Qt::Key_QuoteLeft, false, 0xC0}, {Qt::Key_AsciiTilde, false, 0xC0},
      {Qt::Key_Exclam, false, 0x31},    {Qt::Key_ParenRight, false, 0x30},
      {Qt::Key_Minus, false, 0xBD},     {Qt::Key_Equal, false, 0xBB},
      {Qt::Key_Control, false, 0x11},   {Qt::Key_Shift, false, 0x10},
      {Qt::Key_Alt, false, 0x12},       {Qt::Key_5, true, 0x65},
      {Qt::Key_Plus, true, 0x6B},       {Qt::Key_Plus, false, 0xBB},
      {Qt::Key_Asterisk, true, 0x6A},   {Qt::Key_unknown, false, 0},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(vk_from_qt_key(c.qt, c.keypad), c.vk) << std::hex << "qt key 0x" << c.qt;
  }
}

// Where the forward map merges keys, one wins on the way back: 0x0D gives Key_Return, not
// Key_Enter, and 0x09 gives Key_Tab, not Key_Backtab. An unmapped code such as 0x07 gives 0.
TEST(Keys, VirtualKeysGiveTheirUnshiftedQtKey) {
  const std::pair<int, int> cases[] = {
      {0x41, Qt::Key_A},    {0x30, Qt::Key_0},   {0xC0, Qt::Key_QuoteLeft}, {0x0D, Qt::Key_Return},
      {0x5D, Qt::Key_Menu}, {0x7B, Qt::Key_F12}, {0x2E, Qt::Key_Delete},    {0xBB, Qt::Key_Equal},
      {0x09, Qt::Key_Tab},  {0x07, 0},
  };
  for (const auto& [code, qt] : cases) EXPECT_EQ(qt_key_from_vk(code), qt) << "vk " << code;
}

TEST(Keys, ModifierSumIsCtrlOneShiftTwoAltFour) {
  EXPECT_EQ(modifier_sum_from_qt(0), 0);
  EXPECT_EQ(modifier_sum_from_qt(Qt::ControlModifier), 1);
  EXPECT_EQ(modifier_sum_from_qt(Qt::ShiftModifier), 2);
  EXPECT_EQ(modifier_sum_from_qt(Qt::AltModifier), 4);
  // Each modifier has a bit of its own, so together they add up: 1 + 2 + 4 = 7.
  EXPECT_EQ(modifier_sum_from_qt(Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier), 7);
  // The keypad and the Windows key are not part of the sum.
  EXPECT_EQ(modifier_sum_from_qt(Qt::KeypadModifier | Qt::MetaModifier | Qt::ShiftModifier), 2);
}

}  // namespace
