#pragma once

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "capture/ScrollStitcher.h"
#include "foundation/BackgroundTask.h"

namespace foundation {
class Clock;
class Scheduler;
class SerialQueue;
}  // namespace foundation

namespace platform {
class Defaults;
class InputSynth;
class ScreenSource;
}  // namespace platform

namespace capture {

class ScreenshotCapturer;

enum class ScrollCaptureError { unreadable };

// "The screen couldn't be read for the scrolling capture."
std::string_view describe(ScrollCaptureError error);

// A short message of the scrolling capture for the notch.
struct ScrollCaptureNotice {
    std::string symbol;
    std::string title;
    std::string detail;
    // Lines the detail may take (NotchNotice::detailLines).
    int detailLines = 1;
    // A primary button; none when the title is empty.
    std::string actionTitle;
    std::function<void()> action;
    std::chrono::duration<double> duration{};
};

// What the scrolling capture shows the user while it runs: the outline around the area, the
// notch's scrolling indicator (whose Done and cancel controls call finish() and cancel()),
// notices, and failures. The application wires it to the notch and the recorder's area
// highlight. Main thread only.
class ScrollCaptureFeedback {
public:
    virtual ~ScrollCaptureFeedback() = default;
    // `frame` in global logical coordinates.
    virtual void showOutline(std::uint32_t displayID, const QRectF& frame) = 0;
    virtual void hideOutline() = 0;
    virtual void showScrollingIndicator(std::uint32_t displayID) = 0;
    virtual void hideScrollingIndicator() = 0;
    [[nodiscard]] virtual bool isScrollingIndicatorShown() const = 0;
    virtual void showNotice(ScrollCaptureNotice notice) = 0;
    // A capture that failed, as "Couldn't capture" with `description` below it.
    virtual void reportCaptureFailure(std::string_view description) = 0;
};

// Turns a page taller than the screen into one tall screenshot. The area is captured again
// and again while the page scrolls, and every frame goes to the scroll stitcher. The page
// scrolls by itself (wheel clicks over the area) when synthetic input may be posted, until the
// user takes the pointer, the page stops moving, its frames stop matching or the height limit
// is reached; otherwise, or after that, the user scrolls by hand and frames are taken at most
// ten times a second. The user ends it with finish() (the capture shortcut, the notch's Done)
// or cancel(). The stitched picture is written as a PNG in the private temporary folder and
// handed to the completion; a cancelled or failed capture writes nothing and never calls it.
//
// Each start is one run; every delayed step carries the run's number, so nothing of an ended
// run can touch a later one. Frames are stitched one at a time away from the main thread.
// Main thread only.
class ScrollCaptureSession final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isActive READ isActive NOTIFY isActiveChanged)
    Q_PROPERTY(int pixelHeight READ pixelHeight NOTIFY pixelHeightChanged)
    Q_PROPERTY(bool isFinishing READ isFinishing NOTIFY isFinishingChanged)

public:
    enum class Ending { finish, cancel };

    // Runs `job` away from the main thread, then `then` on the main thread; `then` is dropped
    // when the session is gone by then.
    using Offload = std::function<void(std::function<void()> job, std::function<void()> then)>;

    // Everything must outlive the session.
    struct Services {
        ScreenshotCapturer& capturer;
        const platform::ScreenSource& screens;  // display frames, for the pointer's place
        platform::InputSynth& input;
        foundation::Scheduler& scheduler;
        const foundation::Clock& clock;
        ScrollCaptureFeedback& feedback;
        // Where the capture shortcut named in the guidance is stored; null: the default.
        const platform::Defaults* defaults = nullptr;
        // Empty: a serial queue of the session's own.
        Offload offload = {};
        // The stitched picture's bound, width × height.
        std::int64_t maxPixels = kMaxPixels;
        // Keep the steps and frames of each capture under the storage folder's "ScrollDebug",
        // for looking into a capture that stitched badly. Development builds only.
        bool keepsDebugLog = false;
    };

    // Stitching limits and the pace of the capture.
    static constexpr std::int64_t kMaxPixels = ScrollStitcher::kDefaultMaxPixels;
    static constexpr double kScrollBarStripPoints = 16;
    static constexpr double kManualInterval = 0.1;
    static constexpr double kScrollPause = 0.16;
    static constexpr double kSettleInterval = 0.12;
    static constexpr int kSettleAttempts = 5;
    static constexpr double kHandOverDistance = 6;
    // Frames kept by the debug log of one capture; its steps file keeps every step.
    static constexpr int kDebugLogMaxFrames = 150;

    explicit ScrollCaptureSession(Services services, QObject* parent = nullptr);
    ~ScrollCaptureSession() override;

    // `rect` in points of the display, from its top-left corner. Does nothing while a capture
    // runs. `completion` runs on the main thread with the stitched PNG.
    void start(std::uint32_t displayID, const QRectF& rect,
               std::function<void(std::filesystem::path png)> completion);
    // Ends the running capture with a result at its next step; nothing when none runs or an
    // ending is already set.
    void finish();
    // Ends the running capture without a result at its next step; as finish() otherwise.
    void cancel();

    [[nodiscard]] bool isActive() const { return m_isActive; }
    // The stitched height so far, in pixels; kept after the capture ends.
    [[nodiscard]] int pixelHeight() const { return m_pixelHeight; }
    [[nodiscard]] bool isFinishing() const { return m_isFinishing; }
    [[nodiscard]] std::optional<Ending> ending() const { return m_ending; }
    [[nodiscard]] int lostInARow() const { return m_lostInARow; }
    // Where the automatic scrolling turns the wheel (global logical); none otherwise.
    [[nodiscard]] std::optional<QPointF> scrollEventLocation() const { return m_scrollLocation; }

signals:
    void isActiveChanged();
    void pixelHeightChanged();
    void isFinishingChanged();

private:
    enum class AutoScrollOutcome { stalled, full, handedOver, stopped };
    using Run = std::uint64_t;
    using Added = ScrollStitchWorker::Added;

    void setActive(bool active);
    void setPixelHeight(int height);
    void setFinishing(bool finishing);
    void finishBySelf();

    // Runs `job` after `seconds` if the run is still the current one.
    void after(double seconds, std::function<void()> job);
    void stitch(QImage frame, int hint, bool exhaustive, std::function<void(Added)> then);
    [[nodiscard]] std::optional<QImage> captureFrame();

    void begin();
    void showGuidance(bool autoScroll);
    [[nodiscard]] std::string shortcutText() const;
    void startAutoScroll();
    void autoScrollCycle();
    void captureSettled(std::function<void(std::optional<QImage>)> then);
    void settleStep(QImage latest, int attempt, std::function<void(std::optional<QImage>)> then);
    void afterAutoScrollFrame(std::optional<QImage> frame);
    void afterAutoScroll(AutoScrollOutcome outcome);
    void manualStep();
    void followEnding();
    void lastFrame();
    void makeResult(bool stoppedAtLimit);
    void noteStep(ScrollStitchStep step);
    // "Scroll back up a little": the page moved on where no frame matches the last one kept.
    void askToScrollBackUp();
    // Keeps a frame added after the first, and its step, in the debug log when there is one.
    void record(const QImage& frame, ScrollStitchStep step);
    void end();

    Services m_services;
    // Ends with the session: steps the own queue hands back after that are dropped.
    foundation::Lifetime m_lifetime;
    std::unique_ptr<foundation::SerialQueue> m_queue;  // made when no offload was handed in

    bool m_isActive = false;
    int m_pixelHeight = 0;
    bool m_isFinishing = false;
    std::optional<Ending> m_ending;
    int m_lostInARow = 0;
    std::optional<QPointF> m_scrollLocation;
    struct DebugLog;
    // Made at each start when the log is kept and its folder could be made; stays until the
    // next start.
    std::unique_ptr<DebugLog> m_debugLog;

    // The current run; 0 while idle. Delayed steps of an older run find another number.
    Run m_run = 0;
    Run m_runCounter = 0;
    std::uint32_t m_displayID = 0;
    QRectF m_rect;
    double m_scale = 1;
    std::function<void(std::filesystem::path)> m_completion;
    // Shared with the stitching job in flight.
    std::shared_ptr<ScrollStitchWorker> m_worker;
    int m_firstHeight = 0;

    // Automatic scrolling.
    int m_clicks = 1;
    int m_hint = 0;  // expected rows per cycle once a cycle has shown it; 0 before
    int m_stillCount = 0;
    int m_guessCount = 0;
};

}  // namespace capture
