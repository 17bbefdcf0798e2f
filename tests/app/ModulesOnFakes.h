#pragma once

// The program's modules on fake platform services, for the tests of the app folder.
#include <filesystem>
#include <memory>

#include "app/AppContext.h"
#include "app/LibraryModule.h"
#include "app/NotchModule.h"
#include "app/PlatformServices.h"
#include "app/PreviewModule.h"
#include "foundation/Clock.h"
#include "platform/Defaults.h"
#include "platform/ScreenLookup.h"
#include "platform/fake/FakeAudioCapture.h"
#include "platform/fake/FakeCameraCapture.h"
#include "platform/fake/FakeCursorSource.h"
#include "platform/fake/FakeDesktopSettings.h"
#include "platform/fake/FakeHotkeyRegistrar.h"
#include "platform/fake/FakeHttp.h"
#include "platform/fake/FakeImageCodec.h"
#include "platform/fake/FakeInputMonitor.h"
#include "platform/fake/FakeInputSynth.h"
#include "platform/fake/FakeMovieReader.h"
#include "platform/fake/FakeMovieWriter.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeScreenFrameStream.h"
#include "platform/fake/FakeScreenProvider.h"
#include "platform/fake/FakeScreenSource.h"
#include "platform/fake/FakeSecretStore.h"
#include "platform/fake/FakeStatusItem.h"
#include "platform/fake/FakeFaceDetector.h"
#include "platform/fake/FakeTextRecognizer.h"
#include "platform/fake/FakeUpdater.h"
#include "platform/fake/FakeWindowShape.h"
#include "platform/fake/FakeWorkspace.h"
#include "preview/view/PreviewWindowCaptureExclusion.h"
#include "support/QtTestApplication.h"
#include "support/TempStorage.h"

namespace app {

namespace fs = std::filesystem;

inline std::unique_ptr<PlatformServices> fakePlatform(const fs::path& trash) {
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
    services->secrets = std::make_unique<platform::FakeSecretStore>();
    services->http = std::make_unique<platform::FakeHttp>();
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

// A test of the modules, made afresh for each test in a temporary storage folder.
class ModulesTest : public testing_support::TempStorage {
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

}  // namespace app
