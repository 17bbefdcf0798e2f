#include "app/FirstRunNotice.h"

#include <gtest/gtest.h>

#include "foundation/JsonCoding.h"
#include "platform/Defaults.h"

namespace {

platform::Screen screen(std::uint32_t id, double topInset) {
    return {id, "DP-" + std::to_string(id), {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, 1, topInset};
}

const std::string kTrayEnding =
    " to capture anything. Click the icon in the tray for your Library and Settings.";
const std::string kNotchEnding =
    " to capture anything, or rest the pointer on the notch. Click the tray icon for your "
    "Library and Settings.";

TEST(FirstRunNoticeTest, IsAPromptThatOpensTheLibrary) {
    platform::Defaults defaults;
    int opened = 0;
    const auto notice = app::firstRunNotice(defaults, {screen(1, 0)}, [&] { ++opened; });
    EXPECT_EQ(notice.symbol, "menubar.arrow.up.rectangle");
    EXPECT_EQ(notice.title, "Kestrel Capture lives up here");
    EXPECT_EQ(notice.detail, "Press Alt+1" + kTrayEnding);
    EXPECT_TRUE(notice.isPrompt);
    EXPECT_FALSE(notice.duration);
    ASSERT_EQ(notice.actions.size(), 1u);
    EXPECT_EQ(notice.actions[0].title, "Open Library");
    EXPECT_TRUE(notice.actions[0].isPrimary);
    notice.actions[0].perform();
    EXPECT_EQ(opened, 1);
}

TEST(FirstRunNoticeTest, NamesTheStoredShortcutAndTheRightPlace) {
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        std::vector<platform::Screen> screens;
        std::string detail;
    };
    const Case cases[] = {
        // control, shift and command with the A key.
        {"stored shortcut", R"({"modifiers":13,"keyCode":0})", {screen(1, 0)},
         "Press Ctrl+Shift+Super+A" + kTrayEnding},
        {"no modifiers falls back", R"({"modifiers":0,"keyCode":0})", {screen(1, 0)},
         "Press Alt+1" + kTrayEnding},
        {"unreadable falls back", "not json", {screen(1, 0)}, "Press Alt+1" + kTrayEnding},
        {"no screens", std::nullopt, {}, "Press Alt+1" + kTrayEnding},
        {"one display with a housing among others", std::nullopt,
         {screen(1, 0), screen(2, 32), screen(3, 0)}, "Press Alt+1" + kNotchEnding},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Defaults defaults;
        if (c.stored) {
            defaults.setData("captureHotkey.area",
                             foundation::Data{*c.stored});
        }
        EXPECT_EQ(app::firstRunNotice(defaults, c.screens, [] {}).detail, c.detail);
    }
}

}  // namespace
