#include "platform/KeyCodes.h"

#include <array>
#include <string_view>

namespace platform {

namespace {

// Keysym values are fixed by the X protocol (Latin-1 keysyms are the characters themselves),
// so the table can hold them without Xlib's headers; Qt keys of Latin-1 characters are the
// upper-case characters.
namespace xk {
constexpr std::uint32_t BackSpace = 0xff08, Tab = 0xff09, Return = 0xff0d, Escape = 0xff1b;
constexpr std::uint32_t Home = 0xff50, Left = 0xff51, Up = 0xff52, Right = 0xff53, Down = 0xff54;
constexpr std::uint32_t PageUp = 0xff55, PageDown = 0xff56, End = 0xff57, Insert = 0xff63;
constexpr std::uint32_t KpEnter = 0xff8d, KpMultiply = 0xffaa, KpAdd = 0xffab;
constexpr std::uint32_t KpSubtract = 0xffad, KpDecimal = 0xffae, KpDivide = 0xffaf;
constexpr std::uint32_t Kp0 = 0xffb0, KpEqual = 0xffbd;
constexpr std::uint32_t F1 = 0xffbe;  // F2 to F20 follow one by one
constexpr std::uint32_t Delete = 0xffff, IsoLeftTab = 0xfe20;
constexpr std::uint32_t AudioLowerVolume = 0x1008ff11, AudioMute = 0x1008ff12;
constexpr std::uint32_t AudioRaiseVolume = 0x1008ff13;
}  // namespace xk

struct KeyRow {
    int macKeyCode;
    std::uint32_t keysym;         // unshifted level
    std::uint32_t shiftedKeysym;  // the US layout's shifted level; 0 when it is the same key
    int qtKey;
    int shiftedQtKey;  // 0 when Qt reports the same key with Shift
    bool keypad;
};

constexpr KeyRow printable(int mac, char plain, char shifted) {
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; };
    const auto p = static_cast<std::uint32_t>(static_cast<unsigned char>(plain));
    const auto s = static_cast<std::uint32_t>(static_cast<unsigned char>(shifted));
    // Qt reports a letter with Shift as the same key; a digit or a symbol as the shifted one.
    const bool letter = plain >= 'a' && plain <= 'z';
    return {mac, p, s, upper(plain), letter ? 0 : static_cast<int>(s), false};
}

constexpr KeyRow named(int mac, std::uint32_t keysym, int qtKey) {
    return {mac, keysym, 0, qtKey, 0, false};
}

constexpr KeyRow keypad(int mac, std::uint32_t keysym, int qtKey) {
    return {mac, keysym, 0, qtKey, 0, true};
}

constexpr std::uint32_t fKey(int n) { return xk::F1 + static_cast<std::uint32_t>(n - 1); }
constexpr int qtF(int n) { return Qt::Key_F1 + (n - 1); }

// Every key a stored shortcut can name here. The macOS modifier keys, the ISO section key,
// the JIS keys and the keypad's Clear (where PC keyboards have Num Lock) have no row.
constexpr std::array kKeys{
    printable(0, 'a', 'A'),   printable(1, 's', 'S'),   printable(2, 'd', 'D'),
    printable(3, 'f', 'F'),   printable(4, 'h', 'H'),   printable(5, 'g', 'G'),
    printable(6, 'z', 'Z'),   printable(7, 'x', 'X'),   printable(8, 'c', 'C'),
    printable(9, 'v', 'V'),   printable(11, 'b', 'B'),  printable(12, 'q', 'Q'),
    printable(13, 'w', 'W'),  printable(14, 'e', 'E'),  printable(15, 'r', 'R'),
    printable(16, 'y', 'Y'),  printable(17, 't', 'T'),  printable(18, '1', '!'),
    printable(19, '2', '@'),  printable(20, '3', '#'),  printable(21, '4', '$'),
    printable(22, '6', '^'),  printable(23, '5', '%'),  printable(24, '=', '+'),
    printable(25, '9', '('),  printable(26, '7', '&'),  printable(27, '-', '_'),
    printable(28, '8', '*'),  printable(29, '0', ')'),  printable(30, ']', '}'),
    printable(31, 'o', 'O'),  printable(32, 'u', 'U'),  printable(33, '[', '{'),
    printable(34, 'i', 'I'),  printable(35, 'p', 'P'),  printable(37, 'l', 'L'),
    printable(38, 'j', 'J'),  printable(39, '\'', '"'), printable(40, 'k', 'K'),
    printable(41, ';', ':'),  printable(42, '\\', '|'), printable(43, ',', '<'),
    printable(44, '/', '?'),  printable(45, 'n', 'N'),  printable(46, 'm', 'M'),
    printable(47, '.', '>'),  printable(50, '`', '~'),
    named(36, xk::Return, Qt::Key_Return),
    KeyRow{48, xk::Tab, xk::IsoLeftTab, Qt::Key_Tab, Qt::Key_Backtab, false},
    KeyRow{49, ' ', 0, Qt::Key_Space, 0, false},
    named(51, xk::BackSpace, Qt::Key_Backspace),
    named(53, xk::Escape, Qt::Key_Escape),
    named(72, xk::AudioRaiseVolume, Qt::Key_VolumeUp),
    named(73, xk::AudioLowerVolume, Qt::Key_VolumeDown),
    named(74, xk::AudioMute, Qt::Key_VolumeMute),
    // The Help key sits where PC keyboards have Insert.
    named(114, xk::Insert, Qt::Key_Insert),
    named(115, xk::Home, Qt::Key_Home),
    named(116, xk::PageUp, Qt::Key_PageUp),
    named(117, xk::Delete, Qt::Key_Delete),
    named(119, xk::End, Qt::Key_End),
    named(121, xk::PageDown, Qt::Key_PageDown),
    named(123, xk::Left, Qt::Key_Left),
    named(124, xk::Right, Qt::Key_Right),
    named(125, xk::Down, Qt::Key_Down),
    named(126, xk::Up, Qt::Key_Up),
    named(122, fKey(1), qtF(1)),    named(120, fKey(2), qtF(2)),    named(99, fKey(3), qtF(3)),
    named(118, fKey(4), qtF(4)),    named(96, fKey(5), qtF(5)),     named(97, fKey(6), qtF(6)),
    named(98, fKey(7), qtF(7)),     named(100, fKey(8), qtF(8)),    named(101, fKey(9), qtF(9)),
    named(109, fKey(10), qtF(10)),  named(103, fKey(11), qtF(11)),  named(111, fKey(12), qtF(12)),
    named(105, fKey(13), qtF(13)),  named(107, fKey(14), qtF(14)),  named(113, fKey(15), qtF(15)),
    named(106, fKey(16), qtF(16)),  named(64, fKey(17), qtF(17)),   named(79, fKey(18), qtF(18)),
    named(80, fKey(19), qtF(19)),   named(90, fKey(20), qtF(20)),
    keypad(65, xk::KpDecimal, Qt::Key_Period),
    keypad(67, xk::KpMultiply, Qt::Key_Asterisk),
    keypad(69, xk::KpAdd, Qt::Key_Plus),
    keypad(75, xk::KpDivide, Qt::Key_Slash),
    keypad(76, xk::KpEnter, Qt::Key_Enter),
    keypad(78, xk::KpSubtract, Qt::Key_Minus),
    keypad(81, xk::KpEqual, Qt::Key_Equal),
    keypad(82, xk::Kp0 + 0, Qt::Key_0),  keypad(83, xk::Kp0 + 1, Qt::Key_1),
    keypad(84, xk::Kp0 + 2, Qt::Key_2),  keypad(85, xk::Kp0 + 3, Qt::Key_3),
    keypad(86, xk::Kp0 + 4, Qt::Key_4),  keypad(87, xk::Kp0 + 5, Qt::Key_5),
    keypad(88, xk::Kp0 + 6, Qt::Key_6),  keypad(89, xk::Kp0 + 7, Qt::Key_7),
    keypad(91, xk::Kp0 + 8, Qt::Key_8),  keypad(92, xk::Kp0 + 9, Qt::Key_9),
};

// The keyboard's positions by their XKB names (row E is the digit row, then D, C and B; AC02
// is the second letter key of the home row), with the key that sits there on the US layout.
struct KeyPosition {
    std::string_view name;
    int macKeyCode;
};

constexpr std::array kKeyPositions{
    KeyPosition{"TLDE", 50}, KeyPosition{"AE01", 18}, KeyPosition{"AE02", 19},
    KeyPosition{"AE03", 20}, KeyPosition{"AE04", 21}, KeyPosition{"AE05", 23},
    KeyPosition{"AE06", 22}, KeyPosition{"AE07", 26}, KeyPosition{"AE08", 28},
    KeyPosition{"AE09", 25}, KeyPosition{"AE10", 29}, KeyPosition{"AE11", 27},
    KeyPosition{"AE12", 24}, KeyPosition{"BKSP", 51}, KeyPosition{"TAB", 48},
    KeyPosition{"AD01", 12}, KeyPosition{"AD02", 13}, KeyPosition{"AD03", 14},
    KeyPosition{"AD04", 15}, KeyPosition{"AD05", 17}, KeyPosition{"AD06", 16},
    KeyPosition{"AD07", 32}, KeyPosition{"AD08", 34}, KeyPosition{"AD09", 31},
    KeyPosition{"AD10", 35}, KeyPosition{"AD11", 33}, KeyPosition{"AD12", 30},
    KeyPosition{"BKSL", 42}, KeyPosition{"AC01", 0},  KeyPosition{"AC02", 1},
    KeyPosition{"AC03", 2},  KeyPosition{"AC04", 3},  KeyPosition{"AC05", 5},
    KeyPosition{"AC06", 4},  KeyPosition{"AC07", 38}, KeyPosition{"AC08", 40},
    KeyPosition{"AC09", 37}, KeyPosition{"AC10", 41}, KeyPosition{"AC11", 39},
    KeyPosition{"RTRN", 36}, KeyPosition{"AB01", 6},  KeyPosition{"AB02", 7},
    KeyPosition{"AB03", 8},  KeyPosition{"AB04", 9},  KeyPosition{"AB05", 11},
    KeyPosition{"AB06", 45}, KeyPosition{"AB07", 46}, KeyPosition{"AB08", 43},
    KeyPosition{"AB09", 47}, KeyPosition{"AB10", 44}, KeyPosition{"SPCE", 49},
    KeyPosition{"ESC", 53},  KeyPosition{"LEFT", 123}, KeyPosition{"RGHT", 124},
    KeyPosition{"DOWN", 125}, KeyPosition{"UP", 126}, KeyPosition{"KPEN", 76},
};

const KeyRow* rowForMacKeyCode(std::int64_t macKeyCode) {
    for (const KeyRow& row : kKeys) {
        if (row.macKeyCode == macKeyCode) return &row;
    }
    return nullptr;
}

struct ModifierRow {
    std::int64_t bit;
    unsigned x11Mask;
    Qt::KeyboardModifier qt;
};

constexpr unsigned kShiftMask = 1, kControlMask = 4, kMod1Mask = 8, kMod4Mask = 64;

constexpr std::array kModifiers{
    ModifierRow{kModifierCommand, kControlMask, Qt::ControlModifier},
    ModifierRow{kModifierOption, kMod1Mask, Qt::AltModifier},
    ModifierRow{kModifierControl, kMod4Mask, Qt::MetaModifier},
    ModifierRow{kModifierShift, kShiftMask, Qt::ShiftModifier},
};

}  // namespace

std::optional<int> macKeyCodeForKeyPosition(std::string_view xkbKeyName) {
    for (const KeyPosition& position : kKeyPositions) {
        if (position.name == xkbKeyName) return position.macKeyCode;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> keysymForMacKeyCode(std::int64_t macKeyCode) {
    if (const KeyRow* row = rowForMacKeyCode(macKeyCode)) return row->keysym;
    return std::nullopt;
}

std::optional<int> macKeyCodeForKeysym(std::uint32_t keysym) {
    if (keysym == 0) return std::nullopt;
    for (const KeyRow& row : kKeys) {
        if (row.keysym == keysym) return row.macKeyCode;
    }
    for (const KeyRow& row : kKeys) {
        if (row.shiftedKeysym == keysym) return row.macKeyCode;
    }
    return std::nullopt;
}

std::optional<int> macKeyCodeForQtKey(int qtKey, bool keypad) {
    if (qtKey == 0) return std::nullopt;
    if (keypad) {
        for (const KeyRow& row : kKeys) {
            if (row.keypad && row.qtKey == qtKey) return row.macKeyCode;
        }
        // The keypad's navigation keys (Num Lock off) are the main block's keys.
    }
    for (const KeyRow& row : kKeys) {
        if (!row.keypad && row.qtKey == qtKey) return row.macKeyCode;
    }
    for (const KeyRow& row : kKeys) {
        if (!row.keypad && row.shiftedQtKey == qtKey) return row.macKeyCode;
    }
    return std::nullopt;
}

std::optional<int> qtKeyForMacKeyCode(std::int64_t macKeyCode) {
    if (const KeyRow* row = rowForMacKeyCode(macKeyCode)) return row->qtKey;
    return std::nullopt;
}

unsigned x11ModifierMask(std::int64_t modifierBits) {
    unsigned mask = 0;
    for (const ModifierRow& row : kModifiers) {
        if (modifierBits & row.bit) mask |= row.x11Mask;
    }
    return mask;
}

std::int64_t modifierBitsFromX11Mask(unsigned mask) {
    std::int64_t bits = 0;
    for (const ModifierRow& row : kModifiers) {
        if (mask & row.x11Mask) bits |= row.bit;
    }
    return bits;
}

Qt::KeyboardModifiers qtModifiers(std::int64_t modifierBits) {
    Qt::KeyboardModifiers modifiers;
    for (const ModifierRow& row : kModifiers) {
        if (modifierBits & row.bit) modifiers |= row.qt;
    }
    return modifiers;
}

std::int64_t modifierBitsFromQt(Qt::KeyboardModifiers modifiers) {
    std::int64_t bits = 0;
    for (const ModifierRow& row : kModifiers) {
        if (modifiers.testFlag(row.qt)) bits |= row.bit;
    }
    return bits;
}

bool isModifierQtKey(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Meta:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
        case Qt::Key_Hyper_L:
        case Qt::Key_Hyper_R:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
        case Qt::Key_ScrollLock:
            return true;
        default:
            return false;
    }
}

}  // namespace platform
