#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/JsonCoding.h"

namespace platform {
class Defaults;
}

namespace shortcuts {

// What a global shortcut does; the key of the hotkey manager's tables.
enum class CaptureHotkeyAction { capture };

// "Capture": labels the action in lists and prefixes its registration error.
std::string_view title(CaptureHotkeyAction action);

// The capture shortcut as data: a key position and the modifiers held with it.
//
// Stored under "captureHotkey.area" as JSON bytes {"modifiers":<raw bits>,"keyCode":<code>}
// with macOS virtual key codes and the modifier bits command 1, option 2, control 4, shift 8,
// so stored settings keep one format everywhere. On this desktop command is Ctrl, option is
// Alt and control is Super.
//
// Written for people as words joined with "+" in the desktop's order, "Ctrl+Alt+Shift+Super+K"
// (the modifier glyphs of the other platform mean nothing here); key names stay the table's
// ("Space", "↩", "F5", "←").
struct HotkeyShortcut {
    // An option set over a signed 64-bit raw value. Unknown bits are kept in the stored form
    // and ignored by every conversion.
    struct Modifiers {
        static constexpr std::int64_t command = 1;
        static constexpr std::int64_t option = 2;
        static constexpr std::int64_t control = 4;
        static constexpr std::int64_t shift = 8;

        std::int64_t rawValue = 0;

        bool contains(std::int64_t member) const { return (rawValue & member) == member; }
        // One word per member present, always in the order Ctrl, Alt, Shift, Super.
        std::vector<std::string> symbols() const;

        bool operator==(const Modifiers&) const = default;
    };

    Modifiers modifiers;
    std::int64_t keyCode = 0;

    bool operator==(const HotkeyShortcut&) const = default;

    // Option-1, shown as "Alt+1".
    static HotkeyShortcut defaultShortcut();
    // The shortcut stored under "captureHotkey.area", or the default when nothing is stored,
    // the bytes don't decode, or the shortcut can't be a global one (isGlobalShortcut()).
    static HotkeyShortcut storedCaptureShortcut(const platform::Defaults& defaults);

    // The name of a key code: named keys, then the US layout's characters for codes 0 to 50,
    // else "Key " and the code.
    static std::string keyName(std::int64_t keyCode);

    // `modifiers.symbols()` followed by the key's name.
    std::vector<std::string> displayTokens() const;
    // The tokens joined with "+": "Alt+1", "Ctrl+Shift+Space", "F5" without modifiers.
    std::string displayString() const;

    // Holds Ctrl, Alt or Super. Without one of them a desktop-wide grab would take the key
    // (or the capital letter, with Shift alone) from every application.
    bool isGlobalShortcut() const;

    // The stored bytes, members in this order: {"modifiers":2,"keyCode":18}.
    std::string encodedJSON() const;
    // Both members are required and must be whole numbers; anything else fails.
    static std::expected<HotkeyShortcut, foundation::json::DecodeError> decodeJSON(
        std::string_view bytes);

    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<HotkeyShortcut, foundation::json::DecodeError> decode(
        const foundation::json::ObjectReader& in);
};

}  // namespace shortcuts

namespace foundation::json {
template <>
struct EnumNames<shortcuts::CaptureHotkeyAction> {
    static constexpr std::array cases{std::pair{shortcuts::CaptureHotkeyAction::capture, "capture"}};
};
}  // namespace foundation::json
