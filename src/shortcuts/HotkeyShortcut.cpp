#include "shortcuts/HotkeyShortcut.h"

#include "platform/Defaults.h"
#include "settings/Settings.h"

namespace shortcuts {

namespace {

using foundation::json::Coding;

struct ModifierRow {
    std::int64_t member;
    const char* word;
};

// In display order: the desktop's Ctrl, Alt, Shift, Super.
constexpr std::array kModifierRows{
    ModifierRow{HotkeyShortcut::Modifiers::command, "Ctrl"},
    ModifierRow{HotkeyShortcut::Modifiers::option, "Alt"},
    ModifierRow{HotkeyShortcut::Modifiers::shift, "Shift"},
    ModifierRow{HotkeyShortcut::Modifiers::control, "Super"},
};

struct NamedKey {
    std::int64_t keyCode;
    const char* name;
};

constexpr std::array kNamedKeys{
    NamedKey{36, "↩"},    NamedKey{48, "⇥"},    NamedKey{49, "Space"}, NamedKey{51, "⌫"},
    NamedKey{53, "⎋"},    NamedKey{117, "⌦"},   NamedKey{122, "F1"},   NamedKey{120, "F2"},
    NamedKey{99, "F3"},   NamedKey{118, "F4"},  NamedKey{96, "F5"},    NamedKey{97, "F6"},
    NamedKey{98, "F7"},   NamedKey{100, "F8"},  NamedKey{101, "F9"},   NamedKey{109, "F10"},
    NamedKey{103, "F11"}, NamedKey{111, "F12"}, NamedKey{123, "←"},    NamedKey{124, "→"},
    NamedKey{125, "↓"},   NamedKey{126, "↑"},
};

// The character each of the codes 0 to 50 carries on the US layout; 0 for codes without one
// here (10 has none, 36, 48 and 49 are named keys).
constexpr char kUSLayoutCharacters[] = "ASDFHGZXCV\0BQWERYT123465=97-80]OU[IP\0LJ'K;\\,/NM.\0\0`";
constexpr std::string_view kUSLayout(kUSLayoutCharacters, sizeof kUSLayoutCharacters - 1);
static_assert(kUSLayout.size() == 51);

}  // namespace

std::string_view title(CaptureHotkeyAction action) {
    switch (action) {
        case CaptureHotkeyAction::capture:
            return "Capture";
    }
    return {};
}

std::vector<std::string> HotkeyShortcut::Modifiers::symbols() const {
    std::vector<std::string> words;
    for (const ModifierRow& row : kModifierRows) {
        if (contains(row.member)) words.emplace_back(row.word);
    }
    return words;
}

HotkeyShortcut HotkeyShortcut::defaultShortcut() {
    return HotkeyShortcut{Modifiers{Modifiers::option}, 18};
}

HotkeyShortcut HotkeyShortcut::storedCaptureShortcut(const platform::Defaults& defaults) {
    const auto data = settings::read(defaults, settings::captureHotkey);
    if (!data) return defaultShortcut();
    auto stored = decodeJSON(data->bytes);
    if (!stored || !stored->isGlobalShortcut()) return defaultShortcut();
    return *stored;
}

std::string HotkeyShortcut::keyName(std::int64_t keyCode) {
    for (const NamedKey& key : kNamedKeys) {
        if (key.keyCode == keyCode) return key.name;
    }
    if (keyCode >= 0 && keyCode < static_cast<std::int64_t>(kUSLayout.size())) {
        const char character = kUSLayout[static_cast<size_t>(keyCode)];
        if (character != '\0') return std::string(1, character);
    }
    return "Key " + std::to_string(keyCode);
}

std::vector<std::string> HotkeyShortcut::displayTokens() const {
    std::vector<std::string> tokens = modifiers.symbols();
    tokens.push_back(keyName(keyCode));
    return tokens;
}

std::string HotkeyShortcut::displayString() const {
    std::string text;
    for (const std::string& token : displayTokens()) {
        if (!text.empty()) text += '+';
        text += token;
    }
    return text;
}

bool HotkeyShortcut::isGlobalShortcut() const {
    return (modifiers.rawValue & (Modifiers::command | Modifiers::option | Modifiers::control)) !=
           0;
}

std::string HotkeyShortcut::encodedJSON() const {
    // Two integers always serialize.
    return foundation::json::encode(*this, Coding::History).value_or(std::string());
}

std::expected<HotkeyShortcut, foundation::json::DecodeError> HotkeyShortcut::decodeJSON(
    std::string_view bytes) {
    return foundation::json::decode<HotkeyShortcut>(bytes, Coding::History);
}

void HotkeyShortcut::encode(foundation::json::ObjectWriter& out) const {
    out.set("modifiers", modifiers.rawValue);
    out.set("keyCode", keyCode);
}

std::expected<HotkeyShortcut, foundation::json::DecodeError> HotkeyShortcut::decode(
    const foundation::json::ObjectReader& in) {
    HotkeyShortcut shortcut;
    shortcut.modifiers.rawValue = in.required<std::int64_t>("modifiers");
    shortcut.keyCode = in.required<std::int64_t>("keyCode");
    return in.finish(shortcut);
}

}  // namespace shortcuts
