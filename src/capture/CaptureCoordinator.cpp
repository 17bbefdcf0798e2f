#include "capture/CaptureCoordinator.h"

#include <QMetaObject>
#include <QPointer>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <system_error>
#include <utility>

#include "platform/ScreenLookup.h"
#include "library/KeptCaptures.h"
#include "library/ScreenshotExport.h"
#include "settings/Settings.h"
#include "capture/CaptureSound.h"
#include "capture/CaptureTextFeedbackPresenter.h"
#include "capture/ScrollCaptureSession.h"
#include "capture/TextRecognition.h"
#include "foundation/FileOps.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/TempFolder.h"
#include "library/ScreenshotHistoryStore.h"
#include "platform/Defaults.h"
#include "platform/Pasteboard.h"
#include "platform/ScreenSource.h"

namespace capture {

namespace fs = std::filesystem;

namespace {

using CaptureError = ScreenshotCapturer::CaptureError;

}  // namespace

SaveProblem saveProblem(int code) {
    switch (code) {
        case ENOSPC:
        case EDQUOT:
            return SaveProblem::diskFull;
        case EROFS:
        case EACCES:
        case EPERM:
            return SaveProblem::readOnly;
        default:
            return SaveProblem::other;
    }
}

std::string_view describe(SaveProblem problem) {
    switch (problem) {
        case SaveProblem::diskFull:
            return "The disk is full.";
        case SaveProblem::readOnly:
            return "The History folder can't be written to.";
        case SaveProblem::other:
            break;
    }
    return "It couldn't be written to the History folder.";
}

notch::NotchNotice notSavedNotice(SaveProblem problem, const fs::path& keptFile) {
    const fs::path folder = keptFile.parent_path();
    std::string where = "It is kept in “" + folder.filename().string() + "” (" + folder.string() + ")";
    if (folder != CaptureCoordinator::keptCapturesFolder()) where += " until Kestrel Capture starts again";
    return {.symbol = "exclamationmark.triangle",
            .title = "Screenshot not saved to History",
            .detail = std::string(describe(problem)) + " " + where + ".",
            .duration = std::chrono::duration<double>(8)};
}

bool ScrollSessionLink::isActive() const { return m_session.isActive(); }

void ScrollSessionLink::finish() { m_session.finish(); }

void ScrollSessionLink::cancel() { m_session.cancel(); }

void ScrollSessionLink::start(std::uint32_t displayID, const QRectF& rect,
                              std::function<void(fs::path png)> completion) {
    m_session.start(displayID, rect, std::move(completion));
}

CaptureCoordinator::CaptureCoordinator(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services)) {}

CaptureCoordinator::~CaptureCoordinator() = default;

void CaptureCoordinator::setOnShowPreview(ShowPreview showPreview) {
    m_onShowPreview = std::move(showPreview);
    emit onShowPreviewChanged();
}

fs::path CaptureCoordinator::keptCapturesFolder() { return library::keptCapturesFolder(); }

// Entry points ------------------------------------------------------------------------------

bool CaptureCoordinator::triggerIsClaimed() const {
    return m_services.scroll.isActive() ||
           m_services.recorder.state() != ScreenRecordingState::idle ||
           m_services.countdown.isRunning() || m_services.overlay.isActive();
}

void CaptureCoordinator::toggle() {
    if (m_services.scroll.isActive()) {
        m_services.scroll.finish();
    } else if (m_services.recorder.state() != ScreenRecordingState::idle) {
        m_services.recorder.stop();
    } else if (m_services.countdown.isRunning()) {
        m_services.countdown.cancel();
    } else if (!m_services.overlay.isActive()) {
        performCapture(std::nullopt, [](Outcome) {});
    }
}

void CaptureCoordinator::capture(CaptureAction preset) {
    if (triggerIsClaimed()) return;
    performCapture(preset, [](Outcome) {});
}

void CaptureCoordinator::performCapture(std::optional<CaptureAction> preset,
                                        std::function<void(Outcome)> completion) {
    if (m_isCapturing) {
        completion(Outcome::failed());
        return;
    }
    m_isCapturing = true;
    emit captureStarted();
    // Every way out of the flow clears the flag before the caller hears the outcome.
    auto finish = [self = QPointer(this), completion = std::move(completion)](Outcome outcome) {
        if (!self) return;
        self->m_isCapturing = false;
        completion(std::move(outcome));
    };
    m_services.recorder.ensureScreenCaptureAccess(
        [self = QPointer(this), preset, finish = std::move(finish)](bool granted) mutable {
            if (!self) return;
            if (!granted) {
                finish(Outcome::failed());
                return;
            }
            self->startFlow(preset, std::move(finish));
        });
}

void CaptureCoordinator::startFlow(std::optional<CaptureAction> preset, Finished completion) {
    m_services.closeQuickLook();
    m_services.overlay.run(preset, [self = QPointer(this), completion = std::move(completion)](
                                       std::optional<CaptureRequest> request) mutable {
        if (!self) return;
        if (!request) {
            completion(Outcome::cancelled());
            return;
        }
        self->handle(*request, std::move(completion));
    });
}

void CaptureCoordinator::captureScreenshotWithOverlay(std::function<void(Outcome)> completion) {
    performCapture(CaptureAction::screenshot, std::move(completion));
}

void CaptureCoordinator::captureFullScreen(std::function<void(Outcome)> completion) {
    if (m_isCapturing) {
        completion(Outcome::failed());
        return;
    }
    m_isCapturing = true;
    emit captureStarted();
    auto finish = [self = QPointer(this),
                   completion = std::move(completion)](std::optional<Outcome> outcome) {
        if (!self) return;
        self->m_isCapturing = false;
        completion(outcome ? std::move(*outcome) : Outcome::failed());
    };
    m_services.recorder.ensureScreenCaptureAccess(
        [self = QPointer(this), finish = std::move(finish)](bool granted) mutable {
            if (!self) return;
            if (!granted) {
                finish(std::nullopt);
                return;
            }
            const auto screen = self->m_services.screens.targetScreen(false);
            const auto displayID =
                screen ? platform::ScreenLookup::displayID(*screen) : std::optional<std::uint32_t>();
            if (!displayID) {
                finish(std::nullopt);
                return;
            }
            const CaptureRequest request{CaptureAction::screenshot,
                                         CaptureRequest::Target::display(), *displayID, 0};
            self->captureScreenshot(
                request, [self, displayID, finish = std::move(finish)](
                             std::optional<fs::path> file,
                             ScreenshotCapturer::Renditions renditions) mutable {
                    if (!self || !file) {
                        finish(std::nullopt);
                        return;
                    }
                    self->playCaptureSound();
                    finish(self->present(*file, displayID, renditions));
                    if (self) self->m_services.capturer.returnFreedMemory();
                });
        });
}

void CaptureCoordinator::startRecording(std::uint32_t displayID, std::function<void()> started) {
    emit captureStarted();
    m_services.recorder.ensureScreenCaptureAccess(
        [self = QPointer(this), displayID, started = std::move(started)](bool granted) mutable {
            if (!self || !granted) {
                if (started) started();
                return;
            }
            auto& recorder = self->m_services.recorder;
            recorder.start(ScreenRecordingSource::fullscreen(displayID),
                           ScreenRecordingPurpose::video);
            recorder.whenStarted(std::move(started));
        });
}

std::string CaptureCoordinator::captureMenuTitle() const {
    if (m_services.scroll.isActive()) return "Finish Scrolling Capture";
    if (m_services.recorder.state() != ScreenRecordingState::idle) return "Stop Recording";
    if (m_services.countdown.isRunning()) return "Cancel Timer";
    return "Capture";
}

// Dispatch ----------------------------------------------------------------------------------

void CaptureCoordinator::handle(const CaptureRequest& request, Finished completion) {
    switch (request.action) {
        case CaptureAction::screenshot: {
            const auto displayID = request.displayID;
            captureScreenshot(request, [self = QPointer(this), displayID,
                                        completion = std::move(completion)](
                                           std::optional<fs::path> file,
                                           ScreenshotCapturer::Renditions renditions) {
                if (!self) return;
                if (!file) {
                    completion(Outcome::failed());
                    return;
                }
                self->playCaptureSound();
                completion(self->present(*file, displayID, renditions));
                if (self) self->m_services.capturer.returnFreedMemory();
            });
            return;
        }
        case CaptureAction::record:
        case CaptureAction::gif: {
            const auto purpose = request.action == CaptureAction::gif
                                     ? ScreenRecordingPurpose::gif
                                     : ScreenRecordingPurpose::video;
            startRecording(request, purpose, [completion = std::move(completion)] {
                completion(Outcome::recording());
            });
            return;
        }
        case CaptureAction::scroll: {
            if (request.target.kind != CaptureRequest::Target::Kind::area) {
                completion(Outcome::failed());
                return;
            }
            const auto displayID = request.displayID;
            m_services.scroll.start(displayID, request.target.rect,
                                    [self = QPointer(this), displayID](fs::path png) {
                                        if (!self) return;
                                        self->playCaptureSound();
                                        self->present(png, displayID);
                                    });
            completion(Outcome::scrolling());
            return;
        }
        case CaptureAction::text:
            captureText(request, [completion = std::move(completion)](CaptureTextOutcome text) {
                completion(Outcome::textCapture(std::move(text)));
            });
            return;
    }
    completion(Outcome::failed());
}

std::expected<ScreenshotCapturer::Shot, CaptureError> CaptureCoordinator::captureStill(
    const CaptureRequest& request) {
    auto& capturer = m_services.capturer;
    switch (request.target.kind) {
        case CaptureRequest::Target::Kind::area:
            return capturer.captureArea(request.displayID, request.target.rect);
        case CaptureRequest::Target::Kind::window:
            return capturer.captureWindow(
                request.target.windowID,
                settings::read(m_services.defaults, settings::captureWindowShadow)
                    ? ScreenshotCapturer::WindowShadow::kept
                    : ScreenshotCapturer::WindowShadow::leftOut);
        case CaptureRequest::Target::Kind::display:
            return capturer.captureDisplay(request.displayID);
    }
    return std::unexpected(CaptureError::displayUnavailable);
}

// Screenshots -------------------------------------------------------------------------------

void CaptureCoordinator::captureScreenshot(const CaptureRequest& request, ShotDone done) {
    m_services.countdown.run(
        request.delaySeconds, request.displayID,
        [self = QPointer(this), request, done = std::move(done)](bool ranOut) mutable {
            if (!self) return;
            if (!ranOut) {
                done(std::nullopt, {});
                return;
            }
            auto shot = self->captureStill(request);
            if (!shot) {
                self->m_services.recorder.reportCaptureFailure(shot.error());
                done(std::nullopt, {});
                return;
            }
            auto url = ScreenshotCapturer::temporaryPNGURL();
            if (!url) {
                self->m_services.recorder.reportCaptureFailure(url.error());
                done(std::nullopt, {});
                return;
            }
            self->writeShot(std::move(*shot), *url, self->m_services.cardImageMaxPixelSize,
                            std::move(done));
        });
}

// Writes the shot to `url` off the main thread, with its renditions; `done` gets the file, or
// nothing (reported, and no file left) when the write failed.
void CaptureCoordinator::writeShot(ScreenshotCapturer::Shot shot, fs::path url,
                                   int thumbnailMaxPixelSize, ShotDone done) {
    const double scale = shot.scale;
    m_services.capturer.writeShotInBackground(
        std::move(shot.image), url, scale, thumbnailMaxPixelSize, this,
        [self = QPointer(this), url,
         done = std::move(done)](ScreenshotCapturer::RenderedResult written) {
            if (!self) return;
            if (!written) {
                removeTemporaryFile(url);
                self->m_services.recorder.reportCaptureFailure(written.error());
                done(std::nullopt, {});
                return;
            }
            done(url, std::move(*written));
        });
}

// Text --------------------------------------------------------------------------------------

void CaptureCoordinator::captureText(const CaptureRequest& request,
                                     std::function<void(CaptureTextOutcome)> done) {
    auto url = ScreenshotCapturer::temporaryPNGURL();
    if (!url) {
        m_services.recorder.reportCaptureFailure(url.error());
        done(CaptureTextOutcome::cancelled());
        return;
    }
    auto shot = captureStill(request);
    if (!shot) {
        // The reserved file is still empty; nothing of the capture may stay behind.
        removeTemporaryFile(*url);
        m_services.recorder.reportCaptureFailure(shot.error());
        done(CaptureTextOutcome::cancelled());
        return;
    }
    writeShot(
        std::move(*shot), *url, 0,
        [self = QPointer(this), done = std::move(done)](std::optional<fs::path> file,
                                                        ScreenshotCapturer::Renditions) mutable {
            if (!self) return;
            if (!file) {
                done(CaptureTextOutcome::cancelled());
                return;
            }
            // Recognition may answer from any thread; its result is handled here.
            self->m_services.recognizeText(
                *file, [self, file = *file, done = std::move(done)](std::string text) mutable {
                    if (!self) return;
                    QMetaObject::invokeMethod(
                        self.data(),
                        [self, file = std::move(file), text = std::move(text),
                         done = std::move(done)]() mutable {
                            self->finishText(file, std::move(text), done);
                        },
                        Qt::QueuedConnection);
                });
        });
}

void CaptureCoordinator::finishText(const fs::path& url, std::string text,
                                    const std::function<void(CaptureTextOutcome)>& done) {
    if (isBlankText(text)) {
        m_services.showNotice(CaptureTextFeedbackPresenter::noTextNotice());
        if (settings::read(m_services.defaults, settings::playSounds)) m_services.sound.beep();
        removeTemporaryFile(url);
        done(CaptureTextOutcome::noTextFound());
        return;
    }
    // The untrimmed text is what goes out: leading blank lines are part of the layout.
    m_services.pasteboard.writeText(text);
    m_services.textFeedback.showCopied(text);
    playCaptureSound();
    removeTemporaryFile(url);
    done(CaptureTextOutcome::copied(std::move(text)));
}

// Recordings --------------------------------------------------------------------------------

void CaptureCoordinator::startRecording(const CaptureRequest& request,
                                        ScreenRecordingPurpose purpose,
                                        std::function<void()> done) {
    auto& recorder = m_services.recorder;
    bool showedIndicator = false;
    if (request.delaySeconds == 0 && recorder.state() == ScreenRecordingState::idle) {
        recorder.showIndicator(request.displayID);
        showedIndicator = true;
    }
    const auto source = recordingSource(request);
    if (!source) {
        if (showedIndicator) recorder.hideIndicator();
        recorder.reportCaptureFailure(source.error());
        recorder.stopCameraPreview();
        done();
        return;
    }
    m_services.countdown.run(request.delaySeconds, request.displayID,
                             [self = QPointer(this), source = *source, purpose, showedIndicator,
                              done = std::move(done)](bool ranOut) {
                                 if (!self) return;
                                 auto& recorder = self->m_services.recorder;
                                 if (ranOut) {
                                     recorder.start(source, purpose);
                                 } else {
                                     if (showedIndicator) recorder.hideIndicator();
                                     recorder.stopCameraPreview();
                                 }
                                 done();
                             });
}

std::expected<ScreenRecordingSource, CaptureError> CaptureCoordinator::recordingSource(
    const CaptureRequest& request) const {
    const auto displays = m_services.screenSource.displays();
    const auto display =
        std::ranges::find(displays, request.displayID, &platform::Screen::displayID);
    if (display == displays.end()) return std::unexpected(CaptureError::displayUnavailable);

    const auto afterOverlay = [](ScreenRecordingSource source) {
        source.followsOwnWindows = true;
        return source;
    };
    switch (request.target.kind) {
        case CaptureRequest::Target::Kind::window: {
            const auto windows = m_services.screenSource.windows();
            const bool found = std::ranges::any_of(windows, [&](const auto& window) {
                return window.info.windowID == request.target.windowID;
            });
            if (!found) return std::unexpected(CaptureError::windowUnavailable);
            return afterOverlay(ScreenRecordingSource::window(request.target.windowID));
        }
        case CaptureRequest::Target::Kind::display:
            return afterOverlay(ScreenRecordingSource::fullscreen(display->displayID));
        case CaptureRequest::Target::Kind::area:
            // Display-local points become global ones; both have y pointing down.
            return afterOverlay(ScreenRecordingSource::area(
                display->displayID, request.target.rect.translated(display->frame.topLeft())));
    }
    return std::unexpected(CaptureError::displayUnavailable);
}

// Presentation ------------------------------------------------------------------------------

CaptureCoordinator::Outcome CaptureCoordinator::present(
    const fs::path& file, std::optional<std::uint32_t> displayID,
    const ScreenshotCapturer::Renditions& renditions) {
    fs::path taken = file;
    if (m_onShowPreview) {
        taken = m_onShowPreview(file, displayID, renditions);
    } else if (m_services.history != nullptr) {
        // A failed import is printed by the store and keeps the given file.
        if (auto imported = m_services.history->addScreenshot(file)) taken = *imported;
    }
    if (foundation::standardized(taken) != foundation::standardized(file)) {
        removeTemporaryFile(file);
        return Outcome::screenshot(taken);
    }
    // The presentation gives the same file back when the history couldn't take it in; the
    // store knows why.
    const auto failure =
        m_services.history != nullptr ? m_services.history->lastAddFailure() : std::nullopt;
    const SaveProblem problem = failure ? saveProblem(failure->code) : SaveProblem::other;
    const fs::path kept = keepSafe(file);
    if (m_onShowKept) m_onShowKept(kept, displayID, renditions);
    // Last, so that the after-capture setting's own notice ("Saved", a link to come) doesn't
    // take the place of the one saying the picture isn't in the history.
    m_services.showNotice(notSavedNotice(problem, kept));
    return Outcome::notSaved(kept, problem);
}

fs::path CaptureCoordinator::keepSafe(const fs::path& file) const { return library::keepCaptureSafe(file); }

void CaptureCoordinator::removeTemporaryFile(const fs::path& file) { library::removeItemQuietly(file); }

void CaptureCoordinator::playCaptureSound() {
    if (settings::read(m_services.defaults, settings::playSounds)) m_services.sound.play();
}

// URL commands ------------------------------------------------------------------------------

std::optional<URLCommand> urlCommandNamed(std::string_view host) {
    std::string lowered(host);
    std::ranges::transform(lowered, lowered.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lowered == "capture") return URLCommand::capture;
    if (lowered == "record") return URLCommand::record;
    if (lowered == "stop") return URLCommand::stop;
    if (lowered == "toggle") return URLCommand::toggle;
    if (lowered == "library") return URLCommand::library;
    return std::nullopt;
}

void performURLCommand(URLCommand command, const URLCommandServices& services) {
    const bool recorderIdle = services.recorder.state() == ScreenRecordingState::idle;
    switch (command) {
        case URLCommand::capture:
            services.coordinator.toggle();
            return;
        case URLCommand::record:
            if (recorderIdle) services.startRecordingOnTargetScreen();
            return;
        case URLCommand::stop:
            if (!recorderIdle) services.recorder.stop();
            return;
        case URLCommand::toggle:
            if (recorderIdle) {
                services.startRecordingOnTargetScreen();
            } else {
                services.recorder.stop();
            }
            return;
        case URLCommand::library:
            if (services.library.canOpenWindow()) {
                services.library.openWindow();
                services.activateApplication();
            } else {
                services.library.setPendingOpen(true);
            }
            return;
    }
}

}  // namespace capture
