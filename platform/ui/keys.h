#pragma once
// Keys as the program's handlers see them: a Windows virtual-key code and the modifier sum
// (1 Ctrl, 2 Shift, 4 Alt). A handler acts only on an exact match and returns true when it
// took the key; a key it does not take goes on to the control.
#include <functional>

namespace platform::ui {

inline constexpr int mod_ctrl = 1;
inline constexpr int mod_shift = 2;
inline constexpr int mod_alt = 4;

// Handler of a key press in a control: (virtual key, modifier sum) -> taken.
using KeyHandler = std::function<bool(int vk, int modifiers)>;

// Virtual-key codes that the program names.
namespace vk {
inline constexpr int back = 0x08, tab = 0x09, clear = 0x0C, enter = 0x0D, shift = 0x10,
                     control = 0x11, menu_alt = 0x12, pause = 0x13, capital = 0x14, escape = 0x1B,
                     space = 0x20, prior = 0x21, next = 0x22, end = 0x23, home = 0x24, left = 0x25,
                     up = 0x26, right = 0x27, down = 0x28, print = 0x2A, snapshot = 0x2C,
                     insert = 0x2D, del = 0x2E, help = 0x2F, lwin = 0x5B, rwin = 0x5C, apps = 0x5D,
                     numpad0 = 0x60, multiply = 0x6A, add = 0x6B, subtract = 0x6D, decimal = 0x6E,
                     divide = 0x6F, f1 = 0x70, numlock = 0x90, scroll = 0x91, oem_1 = 0xBA,
                     oem_plus = 0xBB, oem_comma = 0xBC, oem_minus = 0xBD, oem_period = 0xBE,
                     oem_2 = 0xBF, oem_3 = 0xC0, oem_4 = 0xDB, oem_5 = 0xDC, oem_6 = 0xDD,
                     oem_7 = 0xDE;
}  // namespace vk

// The virtual-key code of a Qt key (Qt::Key value), 0 when it has none. Shifted symbols
// give the code of their key on a US keyboard ("!" is the 1 key, 0x31). With keypad true
// digits and operators give the number-pad codes.
int vk_from_qt_key(int qt_key, bool keypad = false);
// The Qt key of a virtual-key code (the unshifted symbol), 0 when it has none.
int qt_key_from_vk(int vk);
// The modifier sum of a Qt modifier mask (Qt::KeyboardModifiers as an int).
int modifier_sum_from_qt(int qt_modifiers);

}  // namespace platform::ui
