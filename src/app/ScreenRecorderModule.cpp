#include "app/ScreenRecorderModule.h"

#include <array>
#include <memory>
#include <utility>

#include <QCoreApplication>
#include <QMessageBox>

#include "app/AppContext.h"
#include "app/NoticeBoard.h"
#include "app/PlatformServices.h"
#include "app/ScreenSaverInhibitor.h"
#include "capture/CaptureBarContent.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "notch/NotchPresenter.h"
#include "platform/QtMainThreadPoster.h"
#include "platform/ScreenLookup.h"
#include "platform/ScreenProvider.h"
#include "platform/ScreenSource.h"
#include "platform/linux/X11DisplayLoss.h"
#include "preview/view/PreviewWindowCaptureExclusion.h"
#include "recorder/view/CameraBubbleWindow.h"

namespace app {

namespace fs = std::filesystem;
using recorder::ScreenRecordingState;

// The notch's recording pill and the dimming around a recorded area.
class ScreenRecorderModule::Controls final : public recorder::RecordingControls {
public:
    Controls(notch::NotchPresenter& notch, recorder::RecordingAreaHighlightPresenter& highlight,
             const platform::ScreenLookup& screens)
        : m_notch(notch), m_highlight(highlight), m_screens(screens) {}

    void showIndicator(std::optional<std::uint32_t> displayID) override {
        m_notch.showRecordingIndicator(displayID);
    }
    void hideIndicator() override { m_notch.hideRecordingIndicator(); }
    void showAreaHighlight(std::uint32_t displayID, const QRectF& area) override {
        m_highlight.show(m_screens, displayID, area);
    }
    void hideAreaHighlight() override { m_highlight.hide(); }

private:
    notch::NotchPresenter& m_notch;
    recorder::RecordingAreaHighlightPresenter& m_highlight;
    const platform::ScreenLookup& m_screens;
};

// The modal alerts of a recording that did not start or was not saved completely.
class ScreenRecorderModule::Alerts final : public recorder::RecordingAlerts {
public:
    void showStartFailureAlert(const std::string& description) override {
        show(QMessageBox::Warning, "Couldn't start the recording", description);
    }
    void showSaveFailureAlert(const std::string& message, recorder::FootageState footage) override {
        if (footage == recorder::FootageState::saved) {
            show(QMessageBox::Information, "The recording ended early, but your footage was saved",
                 message);
        } else {
            show(QMessageBox::Critical, "The recording could not be saved", message);
        }
    }

private:
    static void show(QMessageBox::Icon icon, const char* text, const std::string& informative) {
        // Without a display nothing can be shown, and a modal loop would end the process
        // before the program is done.
        if (platform::isDisplayLost()) {
            foundation::log::notice(std::string(text) + ": " + informative);
            return;
        }
        QMessageBox alert;
        alert.setIcon(icon);
        alert.setText(QString::fromUtf8(text));
        alert.setInformativeText(QString::fromStdString(informative));
        alert.setStandardButtons(QMessageBox::Ok);
        // exec() brings the box to the front as it shows: an application-modal window is
        // activated as it maps. Asked before that, there is no window yet to raise.
        alert.exec();
    }
};

namespace {

notch::NotchRecordingState pillState(ScreenRecordingState state) {
    switch (state) {
    case ScreenRecordingState::idle: return notch::NotchRecordingState::idle;
    case ScreenRecordingState::starting: return notch::NotchRecordingState::starting;
    case ScreenRecordingState::recording: return notch::NotchRecordingState::recording;
    case ScreenRecordingState::paused: return notch::NotchRecordingState::paused;
    case ScreenRecordingState::finishing: return notch::NotchRecordingState::finishing;
    }
    return notch::NotchRecordingState::idle;
}

}  // namespace

// The running recording as the notch's pill reads and drives it.
class ScreenRecorderModule::PillLink final : public notch::NotchRecordingLink {
public:
    explicit PillLink(recorder::ScreenRecordingManager& manager) : m_manager(manager) {
        const auto changed = [this] { emit recordingChanged(); };
        connect(&manager, &recorder::ScreenRecordingManager::stateChanged, this, changed);
        connect(&manager, &recorder::ScreenRecordingManager::elapsedTimeChanged, this, changed);
        connect(&manager, &recorder::ScreenRecordingManager::purposeChanged, this, changed);
    }

    notch::NotchRecordingState state() const override { return pillState(m_manager.state()); }
    double elapsedTime() const override { return m_manager.elapsedTime(); }
    notch::NotchRecordingPurpose purpose() const override {
        return m_manager.purpose() == recorder::ScreenRecordingPurpose::gif
                   ? notch::NotchRecordingPurpose::gif
                   : notch::NotchRecordingPurpose::video;
    }
    std::optional<std::string> sourceLabel() const override { return m_manager.currentSourceLabel(); }
    std::string sourceSymbol() const override { return m_manager.currentSourceSymbolName(); }
    void stop() override { m_manager.stop(); }
    void restart() override { m_manager.restart(); }
    void pause() override { m_manager.pause(); }
    void resume() override { m_manager.resume(); }
    void discard() override { m_manager.discard(); }

private:
    recorder::ScreenRecordingManager& m_manager;
};

ScreenRecorderModule::ScreenRecorderModule(PlatformServices& platform, const AppContext& context,
                                           notch::NotchPresenter& notch,
                                           recorder::RecordingAudioMeter& meter)
    : m_platform(platform),
      m_context(context),
      m_notch(notch),
      m_meter(meter),
      m_previewMeter(context.clock),
      m_capture(*platform.screenFrames, *platform.systemAudio, *platform.microphone),
      m_writer(*platform.movieWriters),
      m_pointer(*platform.inputMonitor, *platform.cursor, context.clock, context.scheduler),
      m_keystrokes(*platform.inputMonitor, context.clock),
      m_highlight(*platform.windowShape,
                  [&exclusion = context.windowExclusion](QWidget* panel) {
                      exclusion.registerWindow(panel, true);
                  }),
      m_controls(std::make_unique<Controls>(notch, m_highlight, context.screens)),
      m_alerts(std::make_unique<Alerts>()),
      m_preflight({
          .defaults = context.defaults,
          .devices = platform.captureDevices.get(),
          .postNotice = context.notices.poster(),
          .alerts = *m_alerts,
      }),
      m_screenAccess({
          .access = m_captureAccess,
          .postNotice = context.notices.poster(),
          .relaunch =
              [this] {
                  // A failed start is ignored: the quit goes ahead.
                  (void)recorder::launchRelaunchScript(
                      QCoreApplication::applicationFilePath().toStdString());
                  if (m_requestQuit) m_requestQuit();
              },
          // X11 has no settings pane for this permission.
          .openSettings = [] {},
      }),
      m_displaySleep(std::make_unique<ScreenSaverInhibitor>(platform.screenSaverSuspender.get())) {
    makeCamera();
    m_manager = std::make_unique<recorder::ScreenRecordingManager>(recorder::ScreenRecordingManager::Services{
        .capture = m_capture,
        .writer = m_writer,
        .pointer = m_pointer,
        .keystrokes = m_keystrokes,
        .camera = camera(),
        .controls = *m_controls,
        .preflight = m_preflight,
        .screenAccess = m_screenAccess,
        .displaySleep = *m_displaySleep,
        .clock = context.clock,
        .scheduler = context.scheduler,
        .poster = platform::mainThreadPoster(),
        .makeTarget =
            [this](const recorder::ScreenRecordingSource& source, bool systemAudio,
                   std::optional<std::string> microphone) {
                // The display or window as it is now: it may have moved or gone since the pick.
                recorder::ScreenRecordingSource current = source;
                if (source.kind == recorder::ScreenRecordingSource::Kind::window) {
                    const std::uint64_t id = source.window ? source.window->windowID : 0;
                    current.window.reset();
                    for (const auto& window : m_platform.screenSource->windows()) {
                        if (window.info.windowID == id) current.window = window.info;
                    }
                } else {
                    current.display = m_context.screens.screen(source.displayID);
                }
                return recorder::defaultCaptureTarget(current, systemAudio, std::move(microphone));
            },
        .displayUnderPointer =
            [this]() -> std::optional<std::uint32_t> {
                const auto screen = m_context.screens.targetScreen(true);
                if (screen) return screen->displayID;
                const auto main = m_platform.screenProvider->mainScreen();
                return main ? std::optional(main->displayID) : std::nullopt;
            },
        .setRetakeHotkeyActive =
            [this](bool active) {
                if (m_onRetakeHotkeyActive) m_onRetakeHotkeyActive(active);
            },
        // The preview cards stay where they are: on the recorded display they would only keep
        // out of the recording's way, out of the user's reach.
        .placePreviews = {},
        .recordedRegionChanged =
            [this](std::optional<QRectF> region) {
                m_recordedRegion = region;
                reapplyContentFilter();
            },
        .resetMeter = [this] { m_meter.reset(); },
        .feedMeter =
            [this](const platform::AudioBuffer& buffer) {
                if (auto peak = recorder::RecordingAudioMeter::peak(buffer.samples)) m_meter.update(*peak);
            },
        .whenScreenRepainted =
            [this](std::function<void()> done) {
                if (m_screenRepaintWait) {
                    m_screenRepaintWait(std::move(done));
                } else {
                    done();
                }
            },
    });
    m_pillLink = std::make_unique<PillLink>(*m_manager);
    if (platform.previewMicrophone) {
        m_microphonePreview = std::make_unique<recorder::MicrophonePreview>(
            *platform.previewMicrophone, m_previewMeter, platform.captureDevices.get());
    }
    m_coolSystemSound = std::make_unique<QTimer>();
    m_coolSystemSound->setSingleShot(true);
    QObject::connect(m_coolSystemSound.get(), &QTimer::timeout, [this] {
        if (!std::exchange(m_systemSoundWarm, false)) return;
        m_platform.systemSoundWarmUp->stop();
    });
}

// A sound server whose sink idles at a long latency (nothing playing, or only a music player
// with its long buffers) hands a new reader of the system sound its first buffer only when
// the block it is playing ends, up to two seconds later; a recording whose reader starts at
// Return would begin that long without its sound. A reader of our own, started as the record
// step opens, brings the sink to a short latency before then, and keeps it there through the
// bar's timer, if one was chosen, until the recording's own reader runs. What it reads is
// dropped.
void ScreenRecorderModule::warmSystemSound(bool warm) {
    // Through the longest timer and the start that follows it.
    const int keptWarmAfterTheStepMs = (capture::timerChoices().back() + 2) * 1000;
    if (!m_platform.systemSoundWarmUp) return;
    if (!warm) {
        if (m_systemSoundWarm) m_coolSystemSound->start(keptWarmAfterTheStepMs);
        return;
    }
    m_coolSystemSound->stop();
    if (m_systemSoundWarm) return;
    const auto started = m_platform.systemSoundWarmUp->start(
        {.kind = platform::AudioCaptureRequest::Kind::systemSound, .channelCount = 2},
        [](platform::AudioBuffer) {}, [](platform::AudioCaptureError) {});
    m_systemSoundWarm = started.has_value();
}

ScreenRecorderModule::~ScreenRecorderModule() {
    m_coolSystemSound.reset();
    if (std::exchange(m_systemSoundWarm, false)) m_platform.systemSoundWarmUp->stop();
    m_microphonePreview.reset();
    m_pillLink.reset();
    m_manager.reset();
    m_cameraManager.reset();
    m_cameraEngine.reset();
}

void ScreenRecorderModule::makeCamera() {
    if (!m_platform.camera || !m_platform.captureDevices || !m_platform.movieReader ||
        !m_platform.windowShape)
        return;
    m_cameraEngine = std::make_unique<recorder::CameraCaptureEngine>(
        *m_platform.camera, *m_platform.movieWriters, *m_platform.movieReader, m_context.clock,
        platform::mainThreadPoster());
    m_cameraManager = std::make_unique<recorder::CameraRecordingManager>(
        recorder::CameraRecordingManager::Services{
            .engine = *m_cameraEngine,
            .devices = *m_platform.captureDevices,
            .screens = m_context.screens,
            .makeBubble =
                [this](const QRectF& frame, std::function<void()> moved) {
                    auto bubble = std::make_unique<recorder::CameraBubbleWindow>(
                        frame, recorder::CameraBubbleWindow::Services{
                                   .windowShape = *m_platform.windowShape,
                                   .latestFrame = [engine = m_cameraEngine.get()] {
                                       return engine->latestFrame();
                                   },
                                   .moved = std::move(moved),
                               });
                    // Never in a screenshot; X11 can't keep it out of a recording, so the
                    // manager hides it over the recorded region.
                    m_context.windowExclusion.registerWindow(bubble.get(), true);
                    return bubble;
                },
        });
}

recorder::RecordingCamera& ScreenRecorderModule::camera() {
    if (m_cameraManager) return *m_cameraManager;
    return m_noCamera;
}

notch::NotchRecordingLink& ScreenRecorderModule::pillLink() { return *m_pillLink; }

void ScreenRecorderModule::setKeepOutOfRecording(std::function<void(std::optional<QRectF>)> keepOut) {
    m_keepOutOfRecording = std::move(keepOut);
    reapplyContentFilter();
}

void ScreenRecorderModule::reapplyContentFilter() {
    if (m_keepOutOfRecording) m_keepOutOfRecording(m_recordedRegion);
}

void ScreenRecorderModule::setOnFinishRecording(FinishHandler handler) {
    if (!handler) {
        m_manager->setOnFinishRecording({});
        return;
    }
    m_manager->setOnFinishRecording(
        [handler = std::move(handler)](const recorder::RecordingSession& session,
                                       std::optional<std::uint32_t> displayID) {
            handler(session.directoryURL(), displayID);
        });
}

recorder::ScreenRecordingSource ScreenRecorderModule::recordingSource(
    const capture::ScreenRecordingSource& source) const {
    recorder::ScreenRecordingSource result;
    result.followsOwnWindows = source.followsOwnWindows;
    switch (source.kind) {
    case capture::ScreenRecordingSource::Kind::fullscreen:
        result.kind = recorder::ScreenRecordingSource::Kind::fullscreen;
        break;
    case capture::ScreenRecordingSource::Kind::window:
        result.kind = recorder::ScreenRecordingSource::Kind::window;
        break;
    case capture::ScreenRecordingSource::Kind::area:
        result.kind = recorder::ScreenRecordingSource::Kind::area;
        break;
    }
    if (result.kind == recorder::ScreenRecordingSource::Kind::window) {
        for (const auto& window : m_platform.screenSource->windows()) {
            if (window.info.windowID != source.windowID) continue;
            result.window = window.info;
            result.windowOwnerName = window.ownerName;
            const std::array<QRectF, 1> frame{window.info.frame};
            const auto screen = m_context.screens.screenWithLargestIntersection(frame);
            result.windowScale = screen ? screen->scaleFactor : 1;
        }
        if (!result.window) result.window = platform::WindowInfo{.windowID = source.windowID};
        return result;
    }
    result.displayID = source.displayID;
    result.display = m_context.screens.screen(source.displayID);
    result.area = source.rect;
    return result;
}

capture::ScreenRecordingState ScreenRecorderModule::state() const {
    switch (m_manager->state()) {
    case ScreenRecordingState::idle: return capture::ScreenRecordingState::idle;
    case ScreenRecordingState::starting: return capture::ScreenRecordingState::starting;
    case ScreenRecordingState::recording: return capture::ScreenRecordingState::recording;
    case ScreenRecordingState::paused: return capture::ScreenRecordingState::paused;
    case ScreenRecordingState::finishing: return capture::ScreenRecordingState::finishing;
    }
    return capture::ScreenRecordingState::idle;
}

void ScreenRecorderModule::stop() { m_manager->stop(); }

void ScreenRecorderModule::start(const capture::ScreenRecordingSource& source,
                                 capture::ScreenRecordingPurpose purpose) {
    // The recording's reader has the sink from here.
    constexpr int kKeptWarmAfterTheStartMs = 3000;
    if (m_systemSoundWarm) m_coolSystemSound->start(kKeptWarmAfterTheStartMs);
    m_manager->start(recordingSource(source), purpose == capture::ScreenRecordingPurpose::gif
                                                  ? recorder::ScreenRecordingPurpose::gif
                                                  : recorder::ScreenRecordingPurpose::video);
}

void ScreenRecorderModule::whenStarted(std::function<void()> done) {
    if (!done) return;
    if (m_manager->state() != ScreenRecordingState::starting) {
        done();
        return;
    }
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(
        m_manager.get(), &recorder::ScreenRecordingManager::stateChanged, m_manager.get(),
        [this, connection, done = std::move(done)]() mutable {
            if (m_manager->state() == ScreenRecordingState::starting) return;
            QObject::disconnect(*connection);
            std::exchange(done, {})();
        });
}

void ScreenRecorderModule::finishForQuit(
    std::function<void(std::optional<fs::path> session)> saved) {
    m_manager->finishForTermination(
        [saved = std::move(saved)](std::optional<recorder::RecordingSession> session) {
            if (!saved) return;
            saved(session ? std::optional(session->directoryURL()) : std::nullopt);
        });
}

void ScreenRecorderModule::ensureScreenCaptureAccess(std::function<void(bool granted)> done) {
    done(m_screenAccess.ensureScreenCaptureAccess());
}

void ScreenRecorderModule::reportCaptureFailure(capture::ScreenshotCapturer::CaptureError error) {
    m_screenAccess.reportCaptureFailure(capture::describe(error), false);
}

void ScreenRecorderModule::showIndicator(std::optional<std::uint32_t> displayID) {
    m_controls->showIndicator(displayID);
}

void ScreenRecorderModule::hideIndicator() { m_controls->hideIndicator(); }

void ScreenRecorderModule::stopCameraPreview() { camera().stopPreview(); }

QImage ScreenRecorderModule::latestCameraFrame() const {
    if (!m_cameraManager || !m_cameraEngine || !m_cameraManager->isRunning()) return {};
    return m_cameraEngine->latestFrame();
}

}  // namespace app
