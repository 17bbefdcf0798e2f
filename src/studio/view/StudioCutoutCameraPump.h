#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QImage>
#include <QObject>
#include <QSize>
#include <QTimer>

#include "foundation/BackgroundTask.h"
#include "foundation/SerialQueue.h"
#include "studio/document/RecordingStudioStyle.h"
#include "studio/render/StudioFrameCompositor.h"

namespace platform {
class ImageAnalysis;
}

namespace studio {

// What became of one camera frame.
struct CutoutCameraFrame {
    QImage picture;
    // Of the person cut-out: whether the frame held anyone (without, the picture is clear).
    bool holdsPerson = true;
};

// The work done on one camera frame, on the pump's worker, one frame at a time: the person cut
// out onto clear (no blur) or the picture with the background behind the person blurred. None
// when nothing could be made.
class CutoutCameraProcessor {
public:
    virtual ~CutoutCameraProcessor() = default;
    [[nodiscard]] virtual std::optional<CutoutCameraFrame> process(const QImage& frame,
                                                                   std::optional<RecordingCameraBackgroundBlur> blur) = 0;
};

// The processor over the person segmentation, at its high quality, with no smoothing over
// time. Null without the segmentation module.
std::shared_ptr<CutoutCameraProcessor> makeSegmentingCameraProcessor(platform::ImageAnalysis& analysis);

// When the pump's ticks fall: every `period` from the first, a late tick skipping the moments it
// missed rather than catching up in a burst.
class FrameTickSchedule {
public:
    using Clock = std::chrono::steady_clock;

    explicit FrameTickSchedule(std::chrono::nanoseconds period) : m_period(period) {}
    std::chrono::nanoseconds period() const { return m_period; }
    // A tick ran at `now`: how long until the next one.
    std::chrono::nanoseconds delayAfterTick(Clock::time_point now);
    void reset() { m_next.reset(); }

private:
    std::chrono::nanoseconds m_period;
    std::optional<Clock::time_point> m_next;
};

// The live cut-out of the Studio preview's camera. While running, a timer pulls the camera's
// newest frame 24 times a second for the person cut-out and 30 for a background blur, and hands
// it to one serial worker; at most one frame is in flight, and ticks that come while it works are
// skipped, so frames that arrive meanwhile are dropped, never queued. A frame is processed when
// it is new, or when the effect changed since the shown picture was made (the last frame is kept
// and done again, so a paused picture follows the look). A frame that yields nothing keeps the
// previous picture. Segmentation never runs on the main thread; the preview draws `picture()`.
class StudioCutoutCameraPump : public QObject {
    Q_OBJECT

public:
    using FrameSource = std::function<std::shared_ptr<const QImage>()>;

    // `poster` outlives the pump. `clock` times the ticks (a fake in tests).
    StudioCutoutCameraPump(std::shared_ptr<CutoutCameraProcessor> processor, foundation::MainThreadPoster& poster,
                           std::function<FrameTickSchedule::Clock::time_point()> clock = FrameTickSchedule::Clock::now,
                           QObject* parent = nullptr);
    ~StudioCutoutCameraPump() override;

    // Where frames come from: the camera player's current picture.
    void setFrameSource(FrameSource source);
    // The effect: none for the person cut-out, a value for a background blur of that strength.
    // A change marks the shown picture stale; crossing between cut-out and blur restarts the
    // timer at the other rate. The same effect again changes nothing.
    void setEffect(std::optional<RecordingCameraBackgroundBlur> blur);
    std::optional<RecordingCameraBackgroundBlur> effect() const { return m_blur; }
    // The size the picture is drawn at, in pixels: frames are scaled down to cover it before they
    // are processed. Empty: the frame's own size. A new size marks the shown picture stale, so a
    // paused preview drawn larger gets a picture made for its size.
    void setTargetSize(QSize size);
    // Where the preview placed the pop-out person last: the worker makes the person's layer
    // for that placement too, so drawing it costs the preview nothing. Takes effect from the
    // next frame.
    void setPopOutPlacement(std::optional<render::StudioPopOutPlacement> placement) {
        m_popOutPlacement = std::move(placement);
    }

    // Starts or stops the timer (the preview shows a live effect, or no longer does). The last
    // picture stays.
    void setRunning(bool running);
    bool isRunning() const { return m_running; }
    std::chrono::nanoseconds period() const;
    int timerStarts() const { return m_timerStarts; }

    // One tick of the pump (the timer's); public for tests.
    void pump();
    bool isWorking() const { return m_working; }

    // The newest finished picture and the effect it shows.
    const std::optional<render::StudioProcessedCamera>& picture() const { return m_picture; }
    // The newest cut-out found no one in the camera's frame: the person's picture is clear.
    bool foundNoPerson() const { return m_foundNoPerson; }
    // How many pictures were made so far.
    int pictureCount() const { return m_pictureCount; }
    // The frame last handed to processing: the newest picture's once the pump is not working.
    const std::shared_ptr<const QImage>& lastFrame() const { return m_lastFrame; }
    // Runs on the main thread whenever a new picture is there.
    void setPictureHandler(std::function<void()> handler) { m_onPicture = std::move(handler); }

signals:
    void foundNoPersonChanged();

private:
    void restartTimer();
    void timerFired();
    void finished(std::optional<render::StudioProcessedCamera> picture, bool holdsPerson);
    void setFoundNoPerson(bool none);

    std::shared_ptr<CutoutCameraProcessor> m_processor;
    foundation::MainThreadPoster& m_poster;
    std::function<FrameTickSchedule::Clock::time_point()> m_clock;
    FrameSource m_source;
    std::optional<RecordingCameraBackgroundBlur> m_blur;
    QSize m_targetSize;
    std::optional<render::StudioPopOutPlacement> m_popOutPlacement;
    bool m_running = false;
    QTimer m_timer;
    FrameTickSchedule m_schedule;
    int m_timerStarts = 0;
    std::shared_ptr<const QImage> m_lastFrame;  // the last frame handed to processing
    bool m_needsFrame = true;                   // no picture yet, or the effect or the size changed
    bool m_working = false;
    std::optional<render::StudioProcessedCamera> m_picture;
    bool m_foundNoPerson = false;
    int m_pictureCount = 0;
    std::function<void()> m_onPicture;
    foundation::Lifetime m_lifetime;
    // Last: its destructor finishes the frame in flight before the rest goes.
    foundation::SerialQueue m_queue{"com.quorvian.kestrelcapture.cutout"};
};

}  // namespace studio
