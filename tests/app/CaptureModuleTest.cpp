#include "app/CaptureModule.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <QImage>
#include <gtest/gtest.h>

#include "ModulesOnFakes.h"
#include "foundation/Paths.h"
#include "library/ScreenshotHistoryStore.h"
#include "platform/CaptureDeviceCatalog.h"
#include "shortcuts/HotkeyShortcut.h"
#include "support/QtTestApplication.h"
#include "support/TempStorage.h"

namespace app {
namespace {

namespace fs = std::filesystem;

using CaptureModuleTest = ModulesTest;

// The preview module is made after the capture module: a finished picture only reaches the
// history and the cards once the link is set, and not after it is taken away.
TEST_F(CaptureModuleTest, CapturesAreShownThroughThePreviewModuleWhileItIsSet) {
    auto& coordinator = modules().capture.coordinator();
    EXPECT_FALSE(coordinator.onShowPreview());

    modules().capture.setPresentation(&modules().preview);
    ASSERT_TRUE(coordinator.onShowPreview());
    const fs::path grabbed = root() / "grab.png";
    QImage picture(40, 30, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(grabbed.string())));

    const fs::path kept = coordinator.onShowPreview()(grabbed, std::nullopt, {});
    EXPECT_NE(kept, grabbed);
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_FALSE(fs::exists(grabbed));
    ASSERT_EQ(modules().library.history().recentItems().size(), 1u);
    EXPECT_EQ(modules().library.history().recentItems().front().fileURL(), kept);

    modules().capture.setPresentation(nullptr);
    EXPECT_FALSE(coordinator.onShowPreview());
}

// A picture saved to the folder as it is captured: its "Saved" notice names the file whole,
// and its "Show", on a desktop where no file manager starts, says so and where the file is.
TEST_F(CaptureModuleTest, ShowOnASavedCaptureSaysWhenNoFileManagerStarts) {
    modules().defaults.setString("afterCapture.screenshot", "saveToFolder");
    const fs::path folder = root() / "Export";
    modules().defaults.setString("exportDirectoryPath", folder.string());
    static_cast<platform::FakeWorkspace&>(*modules().platform->workspace).setHasFileManager(false);
    modules().capture.setPresentation(&modules().preview);
    const fs::path grabbed = root() / "grab.png";
    QImage picture(40, 30, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(grabbed.string())));
    modules().capture.coordinator().onShowPreview()(grabbed, std::nullopt, {});

    const auto& saved = modules().notch.presenter().notice();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->title, "Saved");
    EXPECT_EQ(saved->detailLines, 2);
    ASSERT_EQ(saved->actions.size(), 1u);
    EXPECT_EQ(saved->actions[0].title, "Show");
    saved->actions[0].perform();
    const auto& told = modules().notch.presenter().notice();
    ASSERT_TRUE(told);
    EXPECT_EQ(told->title, "No file manager opened");
    EXPECT_EQ(told->detail, "It's in " + foundation::homeAbbreviated(folder));
}

// A screenshot the history can't take (its index can't be written) is kept in "Kept
// Captures", and what the after-capture setting asks is done to the kept copy all the same;
// the notice that it isn't in History is the one left showing.
TEST_F(CaptureModuleTest, AScreenshotTheHistoryCantTakeGetsItsAfterCaptureSettingOnTheKeptCopy) {
    struct Case {
        const char* setting;
        bool copied;
        bool card;
        bool editor;
        bool saved;
    };
    const Case cases[] = {
        {"copyAndShowCard", true, true, false, false},
        {"saveToFolder", false, false, false, true},
        {"openEditor", false, false, true, false},
        // No upload address is set: the picture is copied instead, with its card.
        {"copyLink", true, true, false, false},
    };
    const fs::path index = library::ScreenshotHistoryStore::indexURL();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        Modules fresh(root() / "Trash");
        fresh.defaults.setString("afterCapture.screenshot", c.setting);
        const fs::path exportFolder = root() / "Export" / c.setting;
        fresh.defaults.setString("exportDirectoryPath", exportFolder.string());
        static_cast<platform::FakeScreenSource&>(*fresh.platform->screenSource)
            .setDisplays({{.displayID = 1, .name = "DP-1", .frame = {0, 0, 1920, 1080},
                           .visibleFrame = {0, 0, 1920, 1050}}});
        fresh.capture.setPresentation(&fresh.preview);
        fs::create_directories(index / "blocker");

        std::optional<capture::CaptureCoordinator::Outcome> outcome;
        fresh.capture.coordinator().captureFullScreen(
            [&](capture::CaptureCoordinator::Outcome o) { outcome = o; });
        ASSERT_TRUE(testing_support::processEventsUntil([&] { return outcome.has_value(); }))
            << "the screenshot never ended";
        fs::remove_all(index);

        ASSERT_EQ(outcome->kind, capture::CaptureCoordinator::Outcome::Kind::notSaved);
        const fs::path kept = outcome->url;
        EXPECT_EQ(kept.parent_path(), capture::CaptureCoordinator::keptCapturesFolder());
        EXPECT_TRUE(fs::exists(kept));
        const auto& pasteboard = static_cast<platform::FakePasteboard&>(*fresh.platform->pasteboard);
        EXPECT_EQ(pasteboard.writes().size(), c.copied ? 1u : 0u);
        const auto& cards = fresh.preview.cardStack().items();
        EXPECT_EQ(cards.size(), c.card ? 1u : 0u);
        if (!cards.empty()) EXPECT_EQ(cards.front().url, kept);
        EXPECT_EQ(fresh.preview.editors().window(kept) != nullptr, c.editor);
        const bool saved = fs::exists(exportFolder) && !fs::is_empty(exportFolder);
        EXPECT_EQ(saved, c.saved);
        const auto& notice = fresh.notch.presenter().notice();
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->title, "Screenshot not saved to History");
    }
}

// A capture shortcut that can't be had is told in the notch, 1.5 s after the launch step.
TEST_F(CaptureModuleTest, AFailedCaptureShortcutIsNoticedInTheNotchAfterADelay) {
    struct Case {
        const char* name;
        bool installFails;
        std::string title;
    };
    const auto shortcut = shortcuts::HotkeyShortcut::defaultShortcut();
    const Case cases[] = {
        {"taken", false, shortcut.displayString() + " is taken"},
        {"no handler", true, "Keyboard shortcuts are unavailable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Modules fresh(root() / "Trash");
        if (c.installFails) {
            fresh.hotkeys().failInstallWith(-1);
        } else {
            fresh.hotkeys().setTakenByOtherApp(
                {shortcut.keyCode, shortcut.modifiers.rawValue});
        }
        fresh.capture.installShortcut();
        fresh.clock.advance(1.4);
        EXPECT_FALSE(fresh.notch.presenter().notice());
        fresh.clock.advance(0.1);
        ASSERT_TRUE(fresh.notch.presenter().notice());
        EXPECT_EQ(fresh.notch.presenter().notice()->title, c.title);
    }
}

// The recording pill names its microphone from the microphones present now.
TEST_F(CaptureModuleTest, AMicrophoneIsNamedOnlyWhilePresent) {
    struct Microphones final : platform::CaptureDeviceCatalog {
        std::vector<platform::CaptureDeviceInfo> availableCameras() const override { return {}; }
        std::vector<platform::CaptureDeviceInfo> availableMicrophones() const override {
            return {{"alsa_input.usb-desk", "Desk <b>USB</b> Mic"}, {"testmic", "Test Mic"}};
        }
    };
    EXPECT_EQ(modules().capture.microphoneName("testmic"), "");  // no catalogue
    modules().platform->captureDevices = std::make_unique<Microphones>();
    EXPECT_EQ(modules().capture.microphoneName("alsa_input.usb-desk"), "Desk <b>USB</b> Mic");
    EXPECT_EQ(modules().capture.microphoneName("unplugged"), "");
}

}  // namespace
}  // namespace app
