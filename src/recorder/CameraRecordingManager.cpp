#include "recorder/CameraRecordingManager.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "foundation/Log.h"
#include "platform/CaptureDeviceCatalog.h"
#include "platform/ScreenLookup.h"

namespace recorder {

namespace {

// The screen the bubble has no screen to sit on.
const QRectF kNoScreenFrame(0, 0, 800, 600);

}  // namespace

// A camera start in flight; whoever asks for the same camera meanwhile waits for its answer.
struct CameraRecordingManager::StartTask {
    std::optional<bool> result;
    std::vector<Done> waiters;

    void then(Done waiter) {
        if (result) {
            waiter(*result);
            return;
        }
        waiters.push_back(std::move(waiter));
    }
    void complete(bool started) {
        result = started;
        for (auto& waiter : std::exchange(waiters, {})) waiter(started);
    }
};

CameraRecordingManager::CameraRecordingManager(Services services)
    : m_services(std::move(services)) {}

CameraRecordingManager::~CameraRecordingManager() {
    m_lifetime.end();
}

template <typename Job>
auto CameraRecordingManager::guarded(Job job) {
    return [alive = m_lifetime.handle(), job = std::move(job)](auto&&... args) {
        if (alive.isAlive()) job(std::forward<decltype(args)>(args)...);
    };
}

void CameraRecordingManager::startPreview(const std::string& deviceID,
                                          std::optional<std::uint32_t> displayID, Done done) {
    if (!done) done = [](bool) {};
    if (m_isWriting) {
        done(true);
        return;
    }
    if (m_pendingStart && m_pendingStart->deviceID == deviceID) {
        // The same camera is starting: share its answer.
        const int generation = m_previewGeneration;
        m_pendingStart->task->then(guarded([this, deviceID, displayID, generation,
                                                  done](bool started) {
            if (!started || m_previewGeneration != generation) {
                done(false);
                return;
            }
            markRunning(deviceID);
            showPreviewPanel(displayID);
            done(true);
        }));
        return;
    }
    if (m_pendingStart) {
        // Another camera is starting: let it finish, close it, then start this one.
        const int generation = ++m_previewGeneration;
        const auto task = m_pendingStart->task;
        task->then(guarded([this, task, deviceID, displayID, generation, done](bool) {
            if (m_pendingStart && m_pendingStart->task == task) m_pendingStart.reset();
            m_services.engine.stopSession(guarded([this, deviceID, displayID, generation, done] {
                m_isRunning = false;
                m_activeDeviceID.reset();
                if (m_previewGeneration != generation) {
                    done(false);
                    return;
                }
                startPreviewWhenIdle(deviceID, displayID, done);
            }));
        }));
        return;
    }
    startPreviewWhenIdle(deviceID, displayID, std::move(done));
}

void CameraRecordingManager::startPreviewWhenIdle(const std::string& deviceID,
                                                  std::optional<std::uint32_t> displayID,
                                                  Done done) {
    if (m_isRunning) {
        if (m_activeDeviceID == deviceID) {
            showPreviewPanel(displayID);
            done(true);
            return;
        }
        stopPreview(guarded([this, deviceID, displayID, done] {
            beginStart(deviceID, displayID, done);
        }));
        return;
    }
    beginStart(deviceID, displayID, std::move(done));
}

void CameraRecordingManager::beginStart(const std::string& deviceID,
                                        std::optional<std::uint32_t> displayID, Done done) {
    const int generation = m_previewGeneration;
    auto task = std::make_shared<StartTask>();
    m_pendingStart = PendingStart{deviceID, task};
    task->then(guarded([this, task, deviceID, displayID, generation, done](bool started) {
        if (m_pendingStart && m_pendingStart->task == task) m_pendingStart.reset();
        if (started && m_previewGeneration == generation) {
            markRunning(deviceID);
            showPreviewPanel(displayID);
            done(true);
            return;
        }
        if (started && !m_isRunning && !m_pendingStart) {
            // Overtaken by a stop: release the camera this start opened.
            m_services.engine.stopSession(guarded([done] { done(false); }));
            return;
        }
        done(false);
    }));
    runStartBody(deviceID, task);
}

void CameraRecordingManager::runStartBody(const std::string& deviceID,
                                          const std::shared_ptr<StartTask>& task) {
    if (!platform::cameraDevice(m_services.devices, deviceID)) {
        task->complete(false);
        return;
    }
    m_services.engine.startSession(
        deviceID, guarded(
                      [task](std::expected<void, platform::CameraError> started) {
                          if (!started) {
                              foundation::log::diagnostic(
                                  "Camera preview failed to start: " +
                                  std::string(platform::describe(started.error())));
                          }
                          task->complete(started.has_value());
                      }));
}

void CameraRecordingManager::markRunning(const std::string& deviceID) {
    m_isRunning = true;
    m_activeDeviceID = deviceID;
}

void CameraRecordingManager::stopPreview(std::function<void()> done) {
    if (!done) done = [] {};
    if (m_isWriting) {
        done();
        return;
    }
    ++m_previewGeneration;
    if (!m_isRunning) {
        done();
        return;
    }
    m_isRunning = false;
    m_activeDeviceID.reset();
    closePreviewPanel();
    m_services.engine.stopSession(guarded(std::move(done)));
}

void CameraRecordingManager::startRecording(const std::filesystem::path& outputURL,
                                            const std::string& deviceID,
                                            std::optional<std::uint32_t> displayID,
                                            std::function<void(bool)> done) {
    if (!done) done = [](bool) {};
    if (m_isWriting) {
        done(true);
        return;
    }
    if (m_isRunning && m_activeDeviceID == deviceID) {
        // The preview of this camera goes on; only the movie begins.
        showPreviewPanel(displayID);
        beginWriting(outputURL, std::move(done));
        return;
    }
    startPreview(deviceID, displayID, guarded([this, outputURL, done](bool shown) {
        if (!shown) {
            done(false);
            return;
        }
        beginWriting(outputURL, done);
    }));
}

void CameraRecordingManager::beginWriting(const std::filesystem::path& outputURL, Done done) {
    m_services.engine.beginWriting(
        outputURL, guarded(
                       [this, done](std::expected<void, platform::MovieWriteError> begun) {
                           if (begun) {
                               m_isWriting = true;
                               updateBubbleVisibility();
                               done(true);
                               return;
                           }
                           foundation::log::diagnostic(
                               "Camera recording failed to start: " +
                               std::string(platform::describe(begun.error())));
                           m_isRunning = false;
                           m_activeDeviceID.reset();
                           closePreviewPanel();
                           m_services.engine.stopSession(guarded([done] { done(false); }));
                       }));
}

void CameraRecordingManager::stopRecording(
    std::function<void(std::optional<CameraRecordingResult>)> done) {
    if (!m_isWriting) {
        if (done) done(std::nullopt);
        return;
    }
    endRecording();
    m_services.engine.finishWriting(std::move(done));
}

std::optional<CameraRecordingResult> CameraRecordingManager::recordingSoFar() const {
    if (!m_isWriting) return std::nullopt;
    return m_services.engine.writtenSoFar();
}

void CameraRecordingManager::cancelRecording() {
    if (!m_isRunning) return;
    endRecording();
    m_services.engine.cancelWriting({});
}

void CameraRecordingManager::endRecording() {
    m_isRunning = false;
    m_isWriting = false;
    m_activeDeviceID.reset();
    // The next recording starts with the bubble in its corner unless the overlay places it.
    m_placement.reset();
    closePreviewPanel();
    // The engine's queue keeps the order: the camera stops before the movie is completed or
    // thrown away.
    m_services.engine.stopSession({});
}

void CameraRecordingManager::pause() {
    if (m_isWriting) m_services.engine.pauseWriting();
}

void CameraRecordingManager::resume() {
    if (m_isWriting) m_services.engine.resumeWriting();
}

void CameraRecordingManager::setRecordedRegion(std::optional<QRectF> region) {
    m_recordedRegion = region;
    updateBubbleVisibility();
}

void CameraRecordingManager::updatePlacement(std::optional<std::uint32_t> displayID,
                                             std::optional<QRectF> frame) {
    if (!displayID || !frame) {
        m_placement.reset();
        return;
    }
    const CameraBubblePlacement placement{*displayID, *frame};
    if (m_placement == placement) return;
    m_placement = placement;
    if (m_previewPanel && m_activePreviewDisplayID == displayID) {
        m_previewPanel->setFrame(*frame);
        updateBubbleVisibility();
    }
}

QRectF CameraRecordingManager::bubbleFrame(std::optional<std::uint32_t> displayID) const {
    auto screen = m_services.screens.screen(displayID);
    if (!screen) screen = m_services.screens.provider().mainScreen();
    const QRectF visible = screen ? screen->visibleFrame : kNoScreenFrame;
    if (m_placement && displayID && *displayID == m_placement->displayID) {
        const double side = m_placement->frame.width();
        return QRectF(m_placement->frame.topLeft(), QSizeF(side, side));
    }
    return QRectF(visible.right() - kBubbleSide - kBubbleInset,
                  visible.bottom() - kBubbleInset - kBubbleSide, kBubbleSide, kBubbleSide);
}

void CameraRecordingManager::showPreviewPanel(std::optional<std::uint32_t> displayID) {
    if (m_previewPanel && m_activePreviewDisplayID == displayID) return;
    closePreviewPanel();
    if (!m_services.makeBubble) return;
    m_previewPanel = m_services.makeBubble(bubbleFrame(displayID),
                                           guarded([this] { updateBubbleVisibility(); }));
    m_activePreviewDisplayID = displayID;
    updateBubbleVisibility();
}

void CameraRecordingManager::closePreviewPanel() {
    m_previewPanel.reset();
    m_activePreviewDisplayID.reset();
}

void CameraRecordingManager::updateBubbleVisibility() {
    if (!m_previewPanel) return;
    const bool overRecording =
        m_isWriting && m_recordedRegion && m_previewPanel->frame().intersects(*m_recordedRegion);
    m_previewPanel->setVisible(!overRecording);
}

}  // namespace recorder
