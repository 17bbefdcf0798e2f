#include "app/CaptureModule.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <QImage>
#include <gtest/gtest.h>

#include "app/AppContext.h"
#include "app/LibraryModule.h"
#include "app/NotchModule.h"
#include "app/PlatformServices.h"
#include "app/PreviewModule.h"
#include "foundation/Clock.h"
#include "platform/CaptureDeviceCatalog.h"
#include "platform/Defaults.h"
#include "platform/ScreenLookup.h"
#include "platform/fake/FakeAudioCapture.h"
#include "platform/fake/FakeCameraCapture.h"
#include "platform/fake/FakeCursorSource.h"
#include "platform/fake/FakeDesktopSettings.h"
#include "platform/fake/FakeHotkeyRegistrar.h"
#include "platform/fake/FakeImageCodec.h"
#include "platform/fake/FakeInputMonitor.h"
#include "platform/fake/FakeInputSynth.h"
#include "platform/fake/FakeMovieReader.h"
#include "platform/fake/FakeMovieWriter.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeScreenFrameStream.h"
#include "platform/fake/FakeScreenProvider.h"
#include "platform/fake/FakeScreenSource.h"
#include "platform/fake/FakeStatusItem.h"
#include "platform/fake/FakeFaceDetector.h"
#include "platform/fake/FakeTextRecognizer.h"
#include "platform/fake/FakeUpdater.h"
#include "platform/fake/FakeWindowShape.h"
#include "platform/fake/FakeWorkspace.h"
#include "preview/view/PreviewWindowCaptureExclusion.h"
#include "shortcuts/HotkeyShortcut.h"
#include "support/QtTestApplication.h"
#include "support/TempStorage.h"

namespace app {
namespace {

namespace fs = std::filesystem;

std::unique_ptr<PlatformServices> fakePlatform(const fs::path& trash) {
    auto services = std::make_unique<PlatformServices>();
    auto provider = std::make_unique<platform::FakeScreenProvider>();
    provider->setScreens({{.displayID = 1, .name = "DP-1", .frame = {0, 0, 1920, 1080},
                           .visibleFrame = {0, 0, 1920, 1050}}});
    services->screenProvider = std::move(provider);
    services->screenSource = std::make_unique<platform::FakeScreenSource>();
    services->hotkeys = std::make_unique<platform::FakeHotkeyRegistrar>();
    services->input = std::make_unique<platform::FakeInputSynth>();
    services->inputMonitor = std::make_unique<platform::FakeInputMonitor>();
    services->windowShape = std::make_unique<platform::FakeWindowShape>();
    services->imageCodec = std::make_unique<platform::FakeImageCodec>();
    services->pasteboard = std::make_unique<platform::FakePasteboard>();
    services->textRecognizer = std::make_unique<platform::FakeTextRecognizer>();
    services->faceDetector = std::make_unique<platform::FakeFaceDetector>();
    services->movieReader = std::make_unique<platform::FakeMovieReader>();
    services->desktopSettings = std::make_unique<platform::FakeDesktopSettings>();
    services->statusItem = std::make_unique<platform::FakeStatusItem>();
    services->updater = std::make_unique<platform::FakeUpdater>();
    services->workspace = std::make_unique<platform::FakeWorkspace>(trash);
    services->screenFrames = std::make_unique<platform::FakeScreenFrameStream>();
    services->systemAudio = std::make_unique<platform::FakeAudioCapture>();
    services->microphone = std::make_unique<platform::FakeAudioCapture>();
    services->cursor = std::make_unique<platform::FakeCursorSource>();
    services->movieWriters = std::make_unique<platform::FakeMovieWriterFactory>();
    services->camera = std::make_unique<platform::FakeCameraCapture>();
    return services;
}

// The notch, Library, capture and preview modules on fakes, made in the program's order.
struct Modules {
    explicit Modules(const fs::path& trash) : platform(fakePlatform(trash)) {}

    platform::FakeHotkeyRegistrar& hotkeys() {
        return static_cast<platform::FakeHotkeyRegistrar&>(*platform->hotkeys);
    }

    std::unique_ptr<PlatformServices> platform;
    foundation::FakeClock clock;
    platform::Defaults defaults;
    preview::PreviewWindowCaptureExclusion exclusion{defaults, clock};
    platform::ScreenLookup screens{*platform->screenProvider};
    NotchModule notch{*platform,
                      {.clock = clock,
                       .scheduler = clock,
                       .defaults = defaults,
                       .screens = screens,
                       .windowExclusion = exclusion}};
    AppContext context{.clock = clock,
                       .scheduler = clock,
                       .defaults = defaults,
                       .screens = screens,
                       .windowExclusion = exclusion,
                       .notices = notch};
    LibraryModule library{*platform, context, notch};
    CaptureModule capture{*platform, context, notch, library};
    PreviewModule preview{*platform, context, library, capture};
};

class CaptureModuleTest : public testing_support::TempStorage {
protected:
    void SetUp() override {
        TempStorage::SetUp();
        testing_support::ensureApplication();
        m_modules = std::make_unique<Modules>(root() / "Trash");
    }
    void TearDown() override {
        m_modules.reset();
        TempStorage::TearDown();
    }

    Modules& modules() { return *m_modules; }

private:
    std::unique_ptr<Modules> m_modules;
};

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
