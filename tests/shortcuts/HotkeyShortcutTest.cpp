#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shortcuts/HotkeyShortcut.h"
#include "platform/Defaults.h"
#include "settings/Settings.h"

namespace {

using shortcuts::HotkeyShortcut;
using Modifiers = HotkeyShortcut::Modifiers;

HotkeyShortcut shortcut(std::int64_t modifiers, std::int64_t keyCode) {
    return HotkeyShortcut{Modifiers{modifiers}, keyCode};
}

TEST(HotkeyShortcutTest, ModifierWordsInDesktopOrder) {
    struct Case {
        const char* name;
        std::int64_t raw;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        // Desktop order whatever order the bits were set in; command is Ctrl, control Super.
        {"all four", 15, {"Ctrl", "Alt", "Shift", "Super"}},
        {"option", 2, {"Alt"}},
        {"control and shift", 12, {"Shift", "Super"}},
        {"command", 1, {"Ctrl"}},
        {"empty", 0, {}},
        // An unknown bit is carried but converts to nothing.
        {"unknown bit only", 16, {}},
        {"unknown bit with option", 18, {"Alt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Modifiers{c.raw}.symbols(), c.words);
    }
}

TEST(HotkeyShortcutTest, KeyNamesInThreeStages) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {36, "↩"},        {48, "⇥"},      {49, "Space"},  {51, "⌫"},  {53, "⎋"}, {117, "⌦"},
        {122, "F1"},      {111, "F12"},   {123, "←"},     {126, "↑"}, {0, "A"},  {18, "1"},
        {22, "6"},        {23, "5"},      {39, "'"},      {42, "\\"}, {50, "`"}, {10, "Key 10"},
        {127, "Key 127"}, {-1, "Key -1"}, {55, "Key 55"},
    };
    for (const auto& [code, name] : cases) {
        SCOPED_TRACE(code);
        EXPECT_EQ(HotkeyShortcut::keyName(code), name);
    }
}

TEST(HotkeyShortcutTest, DisplayTextJoinsWordsWithPlus) {
    EXPECT_EQ(HotkeyShortcut::defaultShortcut().displayString(), "Alt+1");
    EXPECT_EQ(shortcut(15, 40).displayString(), "Ctrl+Alt+Shift+Super+K");
    EXPECT_EQ(shortcut(0, 49).displayTokens(), std::vector<std::string>{"Space"});
    EXPECT_EQ(shortcut(16, 96).displayString(), "F5");
}

TEST(HotkeyShortcutTest, EqualOnlyWhenBothFieldsAre) {
    EXPECT_EQ(shortcut(2, 18), HotkeyShortcut::defaultShortcut());
    EXPECT_NE(shortcut(18, 18), shortcut(2, 18));  // raw values differ in an unknown bit
    EXPECT_NE(shortcut(2, 19), shortcut(2, 18));
}

TEST(HotkeyShortcutTest, GlobalOnlyWithCtrlAltOrSuper) {
    EXPECT_TRUE(shortcut(1, 0).isGlobalShortcut());
    EXPECT_TRUE(shortcut(2, 0).isGlobalShortcut());
    EXPECT_TRUE(shortcut(4 | 8, 0).isGlobalShortcut());
    EXPECT_FALSE(shortcut(0, 0).isGlobalShortcut());
    EXPECT_FALSE(shortcut(8, 0).isGlobalShortcut());    // Shift-A would swallow every capital A
    EXPECT_FALSE(shortcut(16, 49).isGlobalShortcut());  // unknown bits grab the bare key
}

TEST(HotkeyShortcutTest, StoredBytesAndDecoding) {
    EXPECT_EQ(HotkeyShortcut::defaultShortcut().encodedJSON(), R"({"modifiers":2,"keyCode":18})");
    EXPECT_EQ(shortcut(16, 49).encodedJSON(), R"({"modifiers":16,"keyCode":49})");

    struct Case {
        const char* name;
        const char* bytes;
        std::optional<HotkeyShortcut> decoded;
    };
    const Case cases[] = {
        {"members in any order", R"({"keyCode":49,"modifiers":9})", shortcut(9, 49)},
        {"extra members ignored", R"({"modifiers":2,"keyCode":0,"note":"x"})", shortcut(2, 0)},
        {"whole number written as a double", R"({"modifiers":2.0,"keyCode":18})", shortcut(2, 18)},
        {"only modifiers", R"({"modifiers":2})", std::nullopt},
        {"only keyCode", R"({"keyCode":18})", std::nullopt},
        {"null member", R"({"modifiers":null,"keyCode":18})", std::nullopt},
        {"text member", R"({"modifiers":"2","keyCode":18})", std::nullopt},
        {"fraction", R"({"modifiers":2,"keyCode":18.5})", std::nullopt},
        {"not an object", "[2,18]", std::nullopt},
        {"not JSON", "modifiers=2", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto decoded = HotkeyShortcut::decodeJSON(c.bytes);
        ASSERT_EQ(decoded.has_value(), c.decoded.has_value());
        if (c.decoded) {
            EXPECT_EQ(*decoded, *c.decoded);
        }
    }
}

TEST(HotkeyShortcutTest, StoredCaptureShortcutFallsBackToAltOne) {
    struct Case {
        const char* name;
        std::optional<std::string> bytes;  // nothing: the key is absent
        HotkeyShortcut expected;
    };
    const HotkeyShortcut altOne = HotkeyShortcut::defaultShortcut();
    const Case cases[] = {
        {"nothing stored", std::nullopt, altOne},
        {"undecodable", R"({"modifiers":5})", altOne},
        {"empty modifier set", R"({"modifiers":0,"keyCode":49})", altOne},
        {"unknown bits only", R"({"modifiers":16,"keyCode":49})", altOne},
        {"shift only", R"({"modifiers":8,"keyCode":0})", altOne},
        {"a real shortcut", R"({"modifiers":9,"keyCode":49})", shortcut(9, 49)},
        {"unknown bit kept beside a real one", R"({"modifiers":20,"keyCode":49})",
         shortcut(20, 49)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Defaults defaults;
        if (c.bytes) defaults.setData(settings::captureHotkey.key, foundation::Data{*c.bytes});
        EXPECT_EQ(HotkeyShortcut::storedCaptureShortcut(defaults), c.expected);
    }
}

TEST(HotkeyShortcutTest, ActionTitleAndStoredName) {
    EXPECT_EQ(shortcuts::title(shortcuts::CaptureHotkeyAction::capture), "Capture");
    EXPECT_EQ(foundation::json::enumName(shortcuts::CaptureHotkeyAction::capture), "capture");
}

}  // namespace
