#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include <Qt>

// Stored shortcuts name a key by its macOS virtual key code (a key position on the US layout:
// 0 is A, 18 is 1, 49 is the space bar) and their modifiers by these bits. This module turns
// them into what X11 and Qt speak, from one table of keys.

namespace platform {

// Modifier bits of a stored shortcut. Command is Ctrl on this desktop, control is Super and
// option is Alt. Other bits may be stored; every conversion here ignores them.
inline constexpr std::int64_t kModifierCommand = 1;
inline constexpr std::int64_t kModifierOption = 2;
inline constexpr std::int64_t kModifierControl = 4;
inline constexpr std::int64_t kModifierShift = 8;
inline constexpr std::int64_t kKnownModifiers =
    kModifierCommand | kModifierOption | kModifierControl | kModifierShift;

// The key's keysym on its unshifted level ("a" for A, "1" for 1, Return, F1), or nothing for a
// code that has no key here.
std::optional<std::uint32_t> keysymForMacKeyCode(std::int64_t macKeyCode);

// The key that produces `keysym`: its unshifted keysym, an upper-case letter, or the US
// layout's shifted symbol ("!" is the 1 key). Keypad keysyms give the keypad keys.
std::optional<int> macKeyCodeForKeysym(std::uint32_t keysym);

// The key at a keyboard position, whatever the layout puts there: by the position's XKB name
// ("AC02" gives 1, the US layout's S), for the letter, digit and punctuation keys, Space,
// Return, Tab, Backspace, Escape, the arrows and the keypad's Enter. Nothing for other names.
std::optional<int> macKeyCodeForKeyPosition(std::string_view xkbKeyName);
// The same for a key event's X keycode (Qt's nativeScanCode()), looked up in the keyboard's
// names on the program's display connection; nothing without one. Main thread.
std::optional<int> macKeyCodeForScanCode(std::uint32_t scanCode);

// The key of a Qt key event's key(): letters, digits, punctuation (also the US shifted
// symbols), named keys. With `keypad` the keypad's digits and operators are looked up.
std::optional<int> macKeyCodeForQtKey(int qtKey, bool keypad = false);

// The Qt key a macOS key code produces without Shift (Qt::Key_A, Qt::Key_1, Qt::Key_Return).
std::optional<int> qtKeyForMacKeyCode(std::int64_t macKeyCode);

// Core-protocol modifier masks: Shift 1, Control 4, Mod1 (Alt) 8, Mod4 (Super) 64.
unsigned x11ModifierMask(std::int64_t modifierBits);
std::int64_t modifierBitsFromX11Mask(unsigned mask);

Qt::KeyboardModifiers qtModifiers(std::int64_t modifierBits);
// Keypad, group switch and other flags are ignored.
std::int64_t modifierBitsFromQt(Qt::KeyboardModifiers modifiers);

// A key that only modifies or locks others (Shift, Ctrl, Alt, AltGr, Super, Hyper, and the
// Caps, Num and Scroll locks): never a shortcut's key nor a command of its own.
bool isModifierQtKey(int qtKey);

}  // namespace platform
