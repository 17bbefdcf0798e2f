#include "capture/ScrollCaptureSession.h"

#include <QLocale>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <expected>
#include <system_error>
#include <utility>

#include "shortcuts/HotkeyShortcut.h"
#include "capture/ScrollStitchSignatures.h"
#include "capture/StillCapturer.h"
#include "foundation/AtomicFile.h"
#include "foundation/BackgroundTask.h"
#include "foundation/Clock.h"
#include "foundation/FileOps.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/SerialQueue.h"
#include "platform/InputSynth.h"
#include "platform/QtMainThreadPoster.h"
#include "platform/ScreenSource.h"

namespace capture {
namespace {

using namespace std::chrono_literals;

constexpr int kStillCyclesToStall = 3;
constexpr int kGuessedCyclesAllowed = 5;
constexpr int kLostBeforeNotice = 6;
constexpr double kMinimumStepPoints = 60;
constexpr double kStepShareOfArea = 0.45;
constexpr QSize kSettleProbe(96, 60);
constexpr int kSettleTolerance = 2;

// Whether two frames show the same picture, give or take a repaint's noise: compared as
// small greyscale thumbnails.
bool looksSettled(const QImage& previous, const QImage& latest) {
    const auto probe = [](const QImage& image) {
        return image.scaled(kSettleProbe, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_Grayscale8);
    };
    const QImage a = probe(previous);
    const QImage b = probe(latest);
    for (int y = 0; y < a.height(); ++y) {
        const uchar* rowA = a.constScanLine(y);
        const uchar* rowB = b.constScanLine(y);
        for (int x = 0; x < a.width(); ++x) {
            if (std::abs(int(rowA[x]) - int(rowB[x])) > kSettleTolerance) return false;
        }
    }
    return true;
}

// Finds a name in `folder` that nothing has yet and puts `file` there under it, never
// replacing what is there: a hard link where both lie on one file system, a copy otherwise; the
// source goes once the file is in place.
std::expected<std::filesystem::path, std::string> moveBesideOthers(
    const std::filesystem::path& file, const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::error_code error = foundation::createFolders(folder);
    if (error) return std::unexpected(foundation::fileError(error, folder).description);
    constexpr int kNames = 1000;
    for (int attempt = 0; attempt < kNames; ++attempt) {
        const fs::path destination =
            attempt == 0 ? folder / file.filename()
                         : folder / (file.stem().string() + "-" + std::to_string(attempt) +
                                     file.extension().string());
        fs::create_hard_link(file, destination, error);
        if (error == std::errc::file_exists) continue;
        if (error) {
            if (fs::exists(destination)) continue;
            if (auto copied = foundation::copyFile(file, destination); !copied) {
                return std::unexpected(copied.error().description);
            }
        }
        fs::remove(file, error);
        return destination;
    }
    return std::unexpected("no free name in " + folder.string());
}

// A stitched capture whose session went away while it was written (the program is quitting)
// has no taker. The private temporary folder goes with the program, so the capture moves to
// the pictures folder: a capture the user made is never lost that way.
void keepUnclaimedCapture(const std::filesystem::path& png) {
    const auto kept = moveBesideOthers(png, foundation::locations().picturesDir);
    if (kept) {
        foundation::log::notice("The scrolling capture finished after its session ended; it is kept at " +
                                kept->string());
    } else {
        foundation::log::notice("The scrolling capture finished after its session ended and "
                                "couldn't be moved to the pictures folder (" + kept.error() +
                                "); it is at " + png.string());
    }
}

}  // namespace

struct ScrollCaptureSession::DebugLog {
    std::filesystem::path directory;
    int index = 0;      // frames recorded so far
    std::string steps;  // one line per recorded frame: its index and its step
};

std::string_view describe(ScrollCaptureError error) {
    switch (error) {
        case ScrollCaptureError::unreadable:
            break;
    }
    return "The screen couldn't be read for the scrolling capture.";
}

ScrollCaptureSession::ScrollCaptureSession(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services)) {
    if (!m_services.offload) {
        m_queue = std::make_unique<foundation::SerialQueue>("kestrelcapture.scroll-stitch");
        m_services.offload = [this](std::function<void()> job, std::function<void()> then) {
            foundation::runOffMain({.queue = *m_queue,
                                    .poster = platform::mainThreadPoster(),
                                    .receiver = m_lifetime.handle()},
                                   std::move(job), std::move(then));
        };
    }
}

ScrollCaptureSession::~ScrollCaptureSession() {
    m_run = 0;
    // The queue finishes its job in flight before the session's members go.
    m_queue.reset();
}

void ScrollCaptureSession::start(std::uint32_t displayID, const QRectF& rect,
                                 std::function<void(std::filesystem::path)> completion) {
    if (m_isActive) {
        return;
    }
    setActive(true);
    setFinishing(false);
    setPixelHeight(0);
    m_ending.reset();
    m_lostInARow = 0;

    m_run = ++m_runCounter;
    m_displayID = displayID;
    m_rect = rect;
    m_scale = 1;
    m_completion = std::move(completion);
    m_worker.reset();
    m_firstHeight = 0;
    m_debugLog.reset();
    after(0, [this] { begin(); });
}

void ScrollCaptureSession::finish() {
    if (m_isActive && !m_ending) {
        m_ending = Ending::finish;
        setFinishing(true);
    }
}

void ScrollCaptureSession::cancel() {
    if (m_isActive && !m_ending) {
        m_ending = Ending::cancel;
    }
}

void ScrollCaptureSession::setActive(bool active) {
    if (active == m_isActive) return;
    m_isActive = active;
    emit isActiveChanged();
}

void ScrollCaptureSession::setPixelHeight(int height) {
    if (height == m_pixelHeight) return;
    m_pixelHeight = height;
    emit pixelHeightChanged();
}

void ScrollCaptureSession::setFinishing(bool finishing) {
    if (finishing == m_isFinishing) return;
    m_isFinishing = finishing;
    emit isFinishingChanged();
}

void ScrollCaptureSession::finishBySelf() {
    if (!m_ending) {
        m_ending = Ending::finish;
        setFinishing(true);
    }
}

void ScrollCaptureSession::after(double seconds, std::function<void()> job) {
    QPointer<ScrollCaptureSession> self(this);
    const Run run = m_run;
    m_services.scheduler.schedule(seconds, [self, run, job = std::move(job)] {
        if (self && self->m_run == run) job();
    });
}

void ScrollCaptureSession::stitch(QImage frame, int hint, bool exhaustive,
                                  std::function<void(Added)> then) {
    auto result = std::make_shared<Added>();
    const Run run = m_run;
    m_services.offload([worker = m_worker, result, frame = std::move(frame), hint,
                        exhaustive] { *result = worker->add(frame, hint, exhaustive); },
                       [this, run, result, then = std::move(then)] {
                           if (m_run == run) then(*result);
                       });
}

std::optional<QImage> ScrollCaptureSession::captureFrame() {
    auto shot = m_services.capturer.captureArea(m_displayID, m_rect);
    if (!shot) return std::nullopt;
    return std::move(shot->image);
}

void ScrollCaptureSession::begin() {
    if (m_services.keepsDebugLog) {
        std::string stamp = m_services.clock.now().iso8601();
        std::replace(stamp.begin(), stamp.end(), ':', '-');
        auto log = std::make_unique<DebugLog>();
        log->directory = foundation::storageRoot() / "ScrollDebug" / stamp;
        std::error_code error = foundation::createFolders(log->directory);
        if (!error) m_debugLog = std::move(log);
    }
    auto first = m_services.capturer.captureArea(m_displayID, m_rect);
    if (!first) {
        m_services.feedback.reportCaptureFailure(describe(first.error()));
        end();
        return;
    }
    m_scale = first->scale;
    m_worker = std::make_shared<ScrollStitchWorker>(
        static_cast<int>(std::lround(kScrollBarStripPoints * m_scale)), m_services.maxPixels);
    stitch(std::move(first->image), 0, true, [this](Added added) {
        if (added.step.kind != ScrollStitchStep::Kind::started) {
            m_services.feedback.reportCaptureFailure(describe(ScrollCaptureError::unreadable));
            end();
            return;
        }
        setPixelHeight(added.height);
        m_firstHeight = added.height;
        if (m_services.input.mayPostEvents()) {
            showGuidance(true);
            startAutoScroll();
            return;
        }
        // Without XTest on the server there is nothing the user could switch on: scrolling by
        // hand is the way.
        showGuidance(false);
        manualStep();
    });
}

std::string ScrollCaptureSession::shortcutText() const {
    const shortcuts::HotkeyShortcut shortcut =
        m_services.defaults ? shortcuts::HotkeyShortcut::storedCaptureShortcut(*m_services.defaults)
                            : shortcuts::HotkeyShortcut::defaultShortcut();
    return shortcut.displayString();
}

void ScrollCaptureSession::showGuidance(bool autoScroll) {
    for (const platform::Screen& screen : m_services.screens.displays()) {
        if (screen.displayID == m_displayID) {
            m_services.feedback.showOutline(
                m_displayID, QRectF(screen.frame.topLeft() + m_rect.topLeft(), m_rect.size()));
            break;
        }
    }
    m_services.feedback.showScrollingIndicator(m_displayID);

    const std::string shortcut = shortcutText();
    if (autoScroll) {
        m_services.feedback.showNotice({
            .symbol = "arrow.down",
            .title = "Scrolling to the end",
            .detail = "Hands off - it stops at the bottom. Press " + shortcut +
                      " or Done to stop sooner.",
            .detailLines = 2,  // how to stop is read whole
            .duration = 3s,
        });
        return;
    }
    m_services.feedback.showNotice({
        .symbol = "arrow.down",
        .title = "Scroll down - not too fast",
        .detail = "Press " + shortcut + " or Done at the end.",
        .detailLines = 2,
        .duration = 8s,
    });
}

void ScrollCaptureSession::startAutoScroll() {
    QPointF origin;
    for (const platform::Screen& screen : m_services.screens.displays()) {
        if (screen.displayID == m_displayID) origin = screen.frame.topLeft();
    }
    const QPointF point = origin + m_rect.center();
    (void)m_services.input.movePointer(point);
    m_scrollLocation = point;

    // How far a wheel click scrolls is up to the page (a terminal moves five lines, a browser
    // a few dozen pixels): the first cycle turns the wheel once, the smallest step there is,
    // and what it moved sets the clicks of the later cycles. A guess of several clicks could
    // move the page further than two frames overlap, and no frame would ever match again.
    m_clicks = 1;
    m_hint = 0;
    m_stillCount = 0;
    m_guessCount = 0;
    after(kScrollPause, [this] { autoScrollCycle(); });
}

void ScrollCaptureSession::autoScrollCycle() {
    if (m_ending) {
        afterAutoScroll(AutoScrollOutcome::stopped);
        return;
    }
    const QPointF moved = m_services.input.pointerLocation() - *m_scrollLocation;
    if (std::hypot(moved.x(), moved.y()) > kHandOverDistance) {
        m_services.feedback.showNotice({
            .symbol = "hand.point.up.left",
            .title = "Over to you",
            .detail = "Scroll on by hand - not too fast.",
            .duration = 2.5s,
        });
        afterAutoScroll(AutoScrollOutcome::handedOver);
        return;
    }
    (void)m_services.input.scroll(platform::ScrollDirection::down, m_clicks, *m_scrollLocation);
    after(kScrollPause, [this] {
        if (m_ending) {
            afterAutoScroll(AutoScrollOutcome::stopped);
            return;
        }
        captureSettled([this](std::optional<QImage> frame) { afterAutoScrollFrame(frame); });
    });
}

void ScrollCaptureSession::captureSettled(std::function<void(std::optional<QImage>)> then) {
    std::optional<QImage> first = captureFrame();
    if (!first) {
        then(std::nullopt);
        return;
    }
    settleStep(std::move(*first), 0, std::move(then));
}

void ScrollCaptureSession::settleStep(QImage latest, int attempt,
                                      std::function<void(std::optional<QImage>)> then) {
    if (attempt == kSettleAttempts) {
        then(std::move(latest));
        return;
    }
    after(kSettleInterval, [this, latest = std::move(latest), attempt, then = std::move(then)] {
        std::optional<QImage> next = captureFrame();
        if (!next) {
            then(latest);
        } else if (looksSettled(latest, *next)) {
            then(std::move(next));
        } else {
            settleStep(std::move(*next), attempt + 1, then);
        }
    });
}

void ScrollCaptureSession::afterAutoScrollFrame(std::optional<QImage> frame) {
    // The count of cycles whose frame matched nowhere, then the next cycle, for a cycle that
    // did not stall otherwise. The page may move on (or stop at its end) while no frame matches
    // the last one kept; the scrolling then stops rather than turning the wheel for ever.
    const auto carryOn = [this](bool lost) {
        if (lost || m_worker->guessed()) {
            if (m_guessCount >= kGuessedCyclesAllowed) {
                afterAutoScroll(AutoScrollOutcome::stalled);
                return;
            }
            ++m_guessCount;
        } else {
            m_guessCount = 0;
        }
        autoScrollCycle();
    };
    if (!frame) {
        if (++m_stillCount >= kStillCyclesToStall) {
            afterAutoScroll(AutoScrollOutcome::stalled);
            return;
        }
        carryOn(false);
        return;
    }
    // Until a cycle has shown how far a click goes the stitcher searches every shift; the
    // first growth sets the clicks of a cycle (as many as stay within the step) and the hint
    // from then on. A cycle never moves the page so far that two frames share fewer than the
    // rows a match needs between their fixed header and footer: on a short area the step
    // would leave them too few, and every frame near the hint would match too poorly to keep.
    QImage kept = *frame;
    const int frameRows = frame->height();
    stitch(std::move(*frame), m_hint, false, [this, carryOn, kept, frameRows](Added added) {
        setPixelHeight(added.height);
        noteStep(added.step);
        record(kept, added.step);
        if (m_hint == 0 && added.step.kind == ScrollStitchStep::Kind::grew && added.step.rows > 0) {
            const double rowsPerClick = double(added.step.rows) / m_clicks;
            const double room = frameRows - added.fixedRows - stitch::kLeastOverlap;
            const double wanted = std::min(
                room, std::max(kMinimumStepPoints, kStepShareOfArea * m_rect.height()) * m_scale);
            m_clicks = std::max(1, static_cast<int>(std::floor(wanted / rowsPerClick)));
            m_hint = std::max(1, static_cast<int>(std::lround(m_clicks * rowsPerClick)));
        }
        switch (added.step.kind) {
            case ScrollStitchStep::Kind::unchanged:
                if (++m_stillCount >= kStillCyclesToStall) {
                    afterAutoScroll(AutoScrollOutcome::stalled);
                    return;
                }
                break;
            case ScrollStitchStep::Kind::full:
                afterAutoScroll(AutoScrollOutcome::full);
                return;
            default:
                m_stillCount = 0;
                break;
        }
        carryOn(added.step.kind == ScrollStitchStep::Kind::lost);
    });
}

void ScrollCaptureSession::afterAutoScroll(AutoScrollOutcome outcome) {
    m_scrollLocation.reset();
    switch (outcome) {
        case AutoScrollOutcome::stalled:
            if (m_pixelHeight > m_firstHeight && m_lostInARow > 0) {
                // The page went on where no frame matches the last one kept: finishing here
                // would leave out what the user saw since. The user is told where to go back
                // to, and the capture follows the scrolling by hand from there.
                if (m_lostInARow < kLostBeforeNotice) askToScrollBackUp();
            } else if (m_pixelHeight > m_firstHeight) {
                finishBySelf();
            } else {
                m_services.feedback.showNotice({
                    .symbol = "arrow.up.and.down.slash",
                    .title = "That didn't scroll",
                    .detail = "Scroll it by hand, or pick an area over the page itself.",
                    .detailLines = 2,
                    .duration = 4s,
                });
            }
            break;
        case AutoScrollOutcome::full:
            // A cancel asked for while the last frame was stitched still wins.
            if (m_ending == Ending::cancel) break;
            finishBySelf();
            makeResult(true);
            return;
        case AutoScrollOutcome::handedOver:
        case AutoScrollOutcome::stopped:
            break;
    }
    followEnding();
}

void ScrollCaptureSession::followEnding() {
    if (!m_ending) {
        manualStep();
    } else if (*m_ending == Ending::finish) {
        lastFrame();
    } else {
        m_services.feedback.hideOutline();
        end();
    }
}

void ScrollCaptureSession::manualStep() {
    if (m_ending) {
        followEnding();
        return;
    }
    const double noted = m_services.clock.uptime();
    const auto next = [this, noted] {
        const double wait = std::max(0.0, noted + kManualInterval - m_services.clock.uptime());
        after(wait, [this] { manualStep(); });
    };
    std::optional<QImage> frame = captureFrame();
    if (!frame) {
        next();
        return;
    }
    QImage kept = *frame;
    stitch(std::move(*frame), 0, true, [this, next, kept](Added added) {
        setPixelHeight(added.height);
        noteStep(added.step);
        record(kept, added.step);
        if (added.step.kind == ScrollStitchStep::Kind::full && m_ending != Ending::cancel) {
            finishBySelf();
            m_services.feedback.hideOutline();
            makeResult(true);
            return;
        }
        next();
    });
}

void ScrollCaptureSession::lastFrame() {
    std::optional<QImage> frame = captureFrame();
    if (!frame) {
        m_services.feedback.hideOutline();
        makeResult(false);
        return;
    }
    QImage kept = *frame;
    stitch(std::move(*frame), 0, true, [this, kept](Added added) {
        setPixelHeight(added.height);
        noteStep(added.step);
        record(kept, added.step);
        m_services.feedback.hideOutline();
        makeResult(false);
    });
}

void ScrollCaptureSession::makeResult(bool stoppedAtLimit) {
    if (!m_worker || !m_worker->hasStitcher()) {
        m_services.feedback.reportCaptureFailure(describe(ScrollCaptureError::unreadable));
        end();
        return;
    }
    auto url = ScreenshotCapturer::temporaryPNGURL(m_services.clock.now());
    if (!url) {
        m_services.feedback.reportCaptureFailure(describe(url.error()));
        end();
        return;
    }
    // A picture that has no taker (the run ended mid-write, or the session went and the
    // offload dropped the step below) is the user's capture all the same: it is kept.
    struct Written {
        std::filesystem::path path;
        int height = 0;  // 0: there was no picture to write
        ScreenshotCapturer::WriteResult result;
        bool taken = false;
        ~Written() {
            if (!taken && result && height > 0) keepUnclaimedCapture(path);
        }
    };
    auto written = std::make_shared<Written>();
    written->path = *url;
    const Run run = m_run;
    // The picture is taken beside its writing: beside side bars it is a copy of the canvas,
    // hundreds of megabytes for a long capture.
    m_services.offload(
        [written, worker = m_worker, scale = m_scale] {
            const QImage image = worker->makeImage();
            if (image.isNull()) return;
            written->height = image.height();
            written->result = ScreenshotCapturer::writePNG(image, written->path, scale);
        },
        [this, run, written, stoppedAtLimit] {
            if (m_run != run) return;
            written->taken = true;
            if (written->height == 0) {
                m_services.feedback.reportCaptureFailure(describe(ScrollCaptureError::unreadable));
                end();
                return;
            }
            if (!written->result) {
                m_services.feedback.reportCaptureFailure(describe(written->result.error()));
                end();
                return;
            }
            if (stoppedAtLimit) {
                m_services.feedback.showNotice({
                    .symbol = "ruler",
                    .title = "That's as long as it goes",
                    .detail = "The capture stopped at " +
                              QLocale().toString(written->height).toStdString() + " pixels.",
                    .duration = 2.2s,
                });
            }
            // The completion may take the session down with it.
            QPointer<ScrollCaptureSession> self(this);
            if (auto completion = std::exchange(m_completion, {})) completion(written->path);
            if (self) end();
        });
}

void ScrollCaptureSession::noteStep(ScrollStitchStep step) {
    switch (step.kind) {
        case ScrollStitchStep::Kind::lost:
            if (++m_lostInARow == kLostBeforeNotice) askToScrollBackUp();
            break;
        case ScrollStitchStep::Kind::full:
            break;
        default:
            m_lostInARow = 0;
            break;
    }
}

void ScrollCaptureSession::askToScrollBackUp() {
    m_services.feedback.showNotice({
        .symbol = "arrow.up",
        .title = "Scroll back up a little",
        .detail = "That was too fast to follow - go back to where it stopped growing.",
        .detailLines = 2,  // where to go back to is read whole
        .duration = 3.5s,
    });
}

void ScrollCaptureSession::record(const QImage& frame, ScrollStitchStep step) {
    if (!m_debugLog) return;
    DebugLog& log = *m_debugLog;
    ++log.index;
    log.steps += std::to_string(log.index) + " " + toString(step) + "\n";
    std::optional<std::filesystem::path> framePath;
    if (log.index <= kDebugLogMaxFrames) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%03d.png", log.index);
        framePath = log.directory / name;
    }
    // Written on the stitching queue, after the frame's own stitch. A failure is logged and
    // the capture goes on: the log only helps to look into a capture.
    m_services.offload(
        [steps = log.steps, stepsPath = log.directory / "steps.txt", framePath, frame,
         scale = m_scale] {
            if (auto written = foundation::writeFileAtomically(stepsPath, steps); !written) {
                foundation::log::notice("Couldn't write the scrolling capture's debug log " +
                                        stepsPath.string() + ": " + written.error().description);
            }
            if (framePath) {
                const QByteArray png = ScreenshotCapturer::encodePNG(frame, scale);
                std::string failure;
                if (png.isEmpty()) {
                    failure = "the PNG encoder failed";
                } else if (auto written = foundation::writeFileDirectly(
                               *framePath,
                               std::string_view(png.constData(), std::size_t(png.size())));
                           !written) {
                    failure = written.error().description;
                }
                if (!failure.empty()) {
                    foundation::log::notice("Couldn't write the scrolling capture's debug frame " +
                                            framePath->string() + ": " + failure);
                }
            }
        },
        [] {});
}

void ScrollCaptureSession::end() {
    m_services.feedback.hideOutline();
    if (m_services.feedback.isScrollingIndicatorShown()) {
        m_services.feedback.hideScrollingIndicator();
    }
    m_scrollLocation.reset();
    m_run = 0;
    m_completion = {};
    m_worker.reset();
    setActive(false);
    setFinishing(false);
    m_ending.reset();
    m_lostInARow = 0;
}

}  // namespace capture
