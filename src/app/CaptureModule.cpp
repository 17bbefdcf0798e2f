#include "app/CaptureModule.h"

#include <chrono>
#include <string>

#include "app/LibraryModule.h"
#include "app/NoticeBoard.h"
#include "app/NotchModule.h"
#include "app/NotchScrollFeedback.h"
#include "app/PlatformServices.h"
#include "foundation/Clock.h"
#include "foundation/Paths.h"
#include "platform/linux/PulseAudioOutput.h"
#include "platform/CaptureDeviceCatalog.h"
#include "platform/DesktopSettings.h"
#include "settings/Settings.h"
#include "platform/HotkeyRegistrar.h"
#include "platform/ScreenLookup.h"
#include "platform/ScreenProvider.h"
#include "platform/ScreenSource.h"
#include "preview/PreviewAfterCapture.h"
#include "preview/view/PreviewWindowCaptureExclusion.h"

namespace app {

namespace fs = std::filesystem;

namespace {

constexpr double kHotkeyNoticeDelay = 1.5;
// The record setup asks for the devices twice a second; the system is asked at most once a
// second per kind.
constexpr auto kDeviceListLifetime = std::chrono::seconds(1);

capture::MeterHealth meterHealth(recorder::RecordingAudioMeter::Health health) {
    using Health = recorder::RecordingAudioMeter::Health;
    switch (health) {
    case Health::waiting: return capture::MeterHealth::waiting;
    case Health::silent: return capture::MeterHealth::silent;
    case Health::hearing: return capture::MeterHealth::hearing;
    case Health::crackling: return capture::MeterHealth::crackling;
    }
    return capture::MeterHealth::waiting;
}

}  // namespace

std::vector<capture::CaptureDevice> CaptureModule::devices(capture::MediaKind kind) {
    if (!m_platform.captureDevices) return {};
    auto& cached = kind == capture::MediaKind::camera ? m_cameras : m_microphones;
    const auto now = std::chrono::steady_clock::now();
    if (!cached.readAt || now - *cached.readAt >= kDeviceListLifetime) {
        const auto found = kind == capture::MediaKind::camera
                               ? m_platform.captureDevices->availableCameras()
                               : m_platform.captureDevices->availableMicrophones();
        cached.devices.clear();
        for (const auto& device : found) cached.devices.push_back({device.uniqueID, device.localizedName});
        cached.readAt = now;
    }
    return cached.devices;
}

std::string CaptureModule::microphoneName(std::string_view deviceID) {
    for (const capture::CaptureDevice& device : devices(capture::MediaKind::microphone)) {
        if (device.uniqueID == deviceID) return device.localizedName;
    }
    return {};
}

CaptureModule::CaptureModule(PlatformServices& platform, const AppContext& context,
                             NotchModule& notch, LibraryModule& library)
    : m_platform(platform),
      m_context(context),
      m_ownWindows(
          [&exclusion = context.windowExclusion](const QWidget& window) {
              return exclusion.keepsShownForScreenshot(window);
          },
          platform.windowShape.get()),
      m_capturer(*platform.screenSource, m_ownWindows),
      m_overlay({
          .screenSource = *platform.screenSource,
          .defaults = context.defaults,
          .scheduler = context.scheduler,
          .windowsToExclude =
              [&exclusion = context.windowExclusion] {
                  return exclusion.windowNumbersToExclude(false);
              },
          .previews =
              {
                  .startCameraPreview =
                      [this](const std::string& deviceID, std::optional<std::uint32_t> displayID) {
                          if (auto* camera = m_recorder.cameraManager())
                              camera->startPreview(deviceID, displayID);
                      },
                  .stopCameraPreview = [this] { m_recorder.stopCameraPreview(); },
                  .latestCameraFrame = [this] { return m_recorder.latestCameraFrame(); },
                  .updateCameraPlacement =
                      [this](std::optional<capture::CameraPlacement> placement) {
                          auto* camera = m_recorder.cameraManager();
                          if (!camera) return;
                          if (!placement) {
                              camera->updatePlacement(std::nullopt, std::nullopt);
                              return;
                          }
                          camera->updatePlacement(placement->displayID, placement->frame);
                      },
                  .startMicrophonePreview =
                      [this, &defaults = context.defaults](const std::optional<std::string>& deviceID) {
                          if (auto* preview = m_recorder.microphonePreview()) preview->start(deviceID);
                          // The record step is open: the system sound is made ready for Return.
                          if (settings::read(defaults, settings::recordingSystemAudio))
                              m_recorder.warmSystemSound(true);
                      },
                  .stopMicrophonePreview =
                      [this] {
                          if (auto* preview = m_recorder.microphonePreview()) preview->stop();
                          m_recorder.warmSystemSound(false);
                      },
                  .availableDevices = [this](capture::MediaKind kind) { return devices(kind); },
                  .microphoneHealth =
                      [this] {
                          return meterHealth(m_recorder.previewMeter().health());
                      },
                  .microphoneLevel =
                      [this, &clock = context.clock] {
                          return capture::MeterSample{m_recorder.previewMeter().currentLevel(),
                                                      clock.uptime()};
                      },
              },
          .reduceMotion =
              [settings = platform.desktopSettings.get()] {
                  return settings && settings->reduceMotion();
              },
          .ownWindows = &m_ownWindows,
          .windowShape = platform.windowShape.get(),
      }),
      m_countdown(context.scheduler, platform.screenProvider.get(), platform.inputMonitor.get()),
      m_scroll({
          .capturer = m_capturer,
          .screens = *platform.screenSource,
          .input = *platform.input,
          .scheduler = context.scheduler,
          .clock = context.clock,
          .feedback = notch.scrollFeedback(),
          .defaults = &context.defaults,
          .keepsDebugLog = foundation::isDevBuild(),
      }),
      m_textRecognition(*platform.textRecognizer),
      m_sound([] { return std::make_unique<platform::PulseAudioOutput>(); }, context.scheduler),
      m_textFeedback(context.notices.poster()),
      m_recorder(platform, context, notch.presenter(), notch.recordingMeter()),
      m_overlayLink(m_overlay),
      m_countdownLink(m_countdown),
      m_scrollLink(m_scroll),
      m_coordinator({
          .overlay = m_overlayLink,
          .countdown = m_countdownLink,
          .scroll = m_scrollLink,
          .recorder = m_recorder,
          .capturer = m_capturer,
          .screenSource = *platform.screenSource,
          .screens = context.screens,
          .pasteboard = *platform.pasteboard,
          .defaults = context.defaults,
          .sound = m_sound,
          // Called after construction; the recognition ends with the coordinator.
          .recognizeText =
              [this](const fs::path& file, std::function<void(std::string)> done) {
                  m_textRecognition.recognizeText(file, &m_coordinator, std::move(done));
              },
          .showNotice = context.notices.poster(),
          .textFeedback = m_textFeedback,
          .closeQuickLook =
              [this] {
                  if (m_presentation) m_presentation->closeQuickLook();
              },
          .history = &library.history(),
          .cardImageMaxPixelSize = preview::PreviewAfterCapture::kCardImageMaxPixelSize,
      }),
      m_hotkeys(*platform.hotkeys, context.defaults) {
    notch.scrollFeedback().attach(m_scroll);
    notch.scrollFeedback().setOutline(m_recorder.areaHighlight(), context.screens);
    m_countdown.setRegisterAlwaysHidden(
        [&exclusion = context.windowExclusion](QWidget* panel) { exclusion.registerWindow(panel, true); });
    // Screens added, removed or rearranged under an open overlay: its panels and frozen
    // pictures show the old arrangement, so it closes as Escape would; the next one covers
    // the screens as they are.
    QObject::connect(&context.screens.provider(), &platform::ScreenProvider::displaysChanged, &m_overlay,
                     [this] {
                         if (m_overlay.isActive()) m_overlay.finish(std::nullopt);
                     });
    m_hotkeys.setCaptureToggle([this] { m_coordinator.toggle(); });
    m_hotkeys.setRecordingRestart([this] { m_recorder.manager().restart(); });
    m_recorder.setScreenRepaintWait([this](std::function<void()> done) { m_overlay.whenUncoveredRepainted(std::move(done)); });
    m_recorder.setOnRetakeHotkeyActive([this](bool active) { m_hotkeys.setRetakeHotkeyEnabled(active); });
}

CaptureModule::~CaptureModule() = default;

void CaptureModule::setPresentation(CapturePresentation* presentation) {
    m_presentation = presentation;
    if (!presentation) {
        m_coordinator.setOnShowPreview({});
        m_coordinator.setOnShowKept({});
        return;
    }
    m_coordinator.setOnShowPreview(
        [presentation](const fs::path& file, std::optional<std::uint32_t> displayID,
                       const capture::ScreenshotCapturer::Renditions& renditions) {
            return presentation->showCapturePreview(file, displayID, renditions);
        });
    m_coordinator.setOnShowKept(
        [presentation](const fs::path& kept, std::optional<std::uint32_t> displayID,
                       const capture::ScreenshotCapturer::Renditions& renditions) {
            presentation->showKeptCapture(kept, displayID, renditions);
        });
}

void CaptureModule::installShortcut() {
    m_hotkeys.installHandler();
    m_hotkeys.registerHotkeys();
    const auto& errors = m_hotkeys.registrationErrors();
    const auto failed = errors.find(shortcuts::CaptureHotkeyAction::capture);
    if (failed == errors.end()) return;

    notch::NotchNotice notice;
    if (m_platform.hotkeys->isInstalled()) {
        const std::string shortcut = m_hotkeys.currentShortcut().displayString();
        notice = {
            .symbol = "exclamationmark.triangle",
            .title = shortcut + " is taken",
            .detail = "Another app is using " + shortcut +
                      ", so it won't start a capture. Pick a different shortcut in Settings.",
            .isPrompt = true,
        };
    } else {
        notice = {
            .symbol = "exclamationmark.triangle",
            .title = "Keyboard shortcuts are unavailable",
            .detail = failed->second,
            .duration = std::chrono::duration<double>(4),
        };
    }
    m_context.scheduler.schedule(
        kHotkeyNoticeDelay,
        [&notices = m_context.notices, notice = std::move(notice)] { notices.post(notice); });
}

void CaptureModule::cancelOverlay() { m_overlay.finish(std::nullopt); }

}  // namespace app
