#include "studio/view/StudioCutoutCameraPump.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "recorder/CameraCutout.h"
#include "studio/render/StudioCameraBubble.h"

namespace studio {

namespace {

using namespace std::chrono;

constexpr nanoseconds kCutoutPeriod = ceil<nanoseconds>(duration<double>(1.0 / 24));
constexpr nanoseconds kBlurPeriod = ceil<nanoseconds>(duration<double>(1.0 / 30));

// The segmentation and its module are made with the first camera picture: a recording without
// a camera never loads them.
class SegmentingCameraProcessor final : public CutoutCameraProcessor {
public:
    explicit SegmentingCameraProcessor(platform::ImageAnalysis& analysis) : m_analysis(analysis) {}

    std::optional<CutoutCameraFrame> process(const QImage& frame, std::optional<RecordingCameraBackgroundBlur> blur) override {
        if (!m_cutout) m_cutout.emplace(m_analysis, false);
        std::optional<QImage> picture;
        bool person = true;
        if (blur) {
            picture = m_cutout->backgroundBlurImage(frame, true, render::backgroundBlurFraction(*blur));
        } else if (const auto mask = m_cutout->refinedPersonMask(frame, true)) {
            picture = m_cutout->cutoutImage(frame, *mask);
            person = recorder::maskShowsPerson(*mask);
        }
        if (!picture) return std::nullopt;
        // A frame with no person in it is handed on, marked so: the preview then says "No
        // person found" instead of a camera that stays on its last picture for no clear reason.
        return CutoutCameraFrame{std::move(*picture), person};
    }

private:
    platform::ImageAnalysis& m_analysis;
    std::optional<recorder::CameraCutout> m_cutout;  // the pump's worker thread
};

// `frame` scaled down so that it still covers `target`; the frame itself when it is no larger.
QImage scaledToCover(const QImage& frame, QSize target) {
    if (target.isEmpty() || frame.isNull()) return frame;
    const double scale = std::max(double(target.width()) / frame.width(), double(target.height()) / frame.height());
    if (scale >= 1) return frame;
    const QSize size(std::max(2, int(std::ceil(frame.width() * scale))), std::max(2, int(std::ceil(frame.height() * scale))));
    return frame.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

std::shared_ptr<CutoutCameraProcessor> makeSegmentingCameraProcessor(platform::ImageAnalysis& analysis) {
    return std::make_shared<SegmentingCameraProcessor>(analysis);
}

nanoseconds FrameTickSchedule::delayAfterTick(Clock::time_point now) {
    Clock::time_point next = m_next ? *m_next + m_period : now + m_period;
    if (next <= now) {
        // Late by one period or more: the missed moments are skipped, not made up for.
        const auto missed = (now - next) / m_period + 1;
        next += missed * m_period;
    }
    m_next = next;
    return next - now;
}

StudioCutoutCameraPump::StudioCutoutCameraPump(std::shared_ptr<CutoutCameraProcessor> processor,
                                               foundation::MainThreadPoster& poster,
                                               std::function<FrameTickSchedule::Clock::time_point()> clock,
                                               QObject* parent)
    : QObject(parent), m_processor(std::move(processor)), m_poster(poster), m_clock(std::move(clock)),
      m_schedule(kCutoutPeriod) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &StudioCutoutCameraPump::timerFired);
}

StudioCutoutCameraPump::~StudioCutoutCameraPump() {
    m_timer.stop();
    m_lifetime.end();
}

void StudioCutoutCameraPump::setFrameSource(FrameSource source) { m_source = std::move(source); }

void StudioCutoutCameraPump::setEffect(std::optional<RecordingCameraBackgroundBlur> blur) {
    if (blur == m_blur) return;
    const bool crossesModes = blur.has_value() != m_blur.has_value();
    m_blur = blur;
    m_needsFrame = true;
    if (blur) setFoundNoPerson(false);
    if (crossesModes) restartTimer();
}

void StudioCutoutCameraPump::setTargetSize(QSize size) {
    if (size == m_targetSize) return;
    m_targetSize = size;
    m_needsFrame = true;
}

void StudioCutoutCameraPump::setRunning(bool running) {
    if (running == m_running) return;
    m_running = running;
    restartTimer();
}

nanoseconds StudioCutoutCameraPump::period() const { return m_blur ? kBlurPeriod : kCutoutPeriod; }

void StudioCutoutCameraPump::restartTimer() {
    m_timer.stop();
    if (!m_running) return;
    m_schedule = FrameTickSchedule(period());
    ++m_timerStarts;
    m_timer.start(0);
}

void StudioCutoutCameraPump::timerFired() {
    pump();
    if (!m_running) return;
    const auto delay = m_schedule.delayAfterTick(m_clock());
    m_timer.start(int(duration_cast<milliseconds>(delay + microseconds(500)).count()));
}

void StudioCutoutCameraPump::pump() {
    if (m_working || !m_processor) return;
    std::shared_ptr<const QImage> frame = m_source ? m_source() : nullptr;
    if (frame && frame->isNull()) frame.reset();
    // Nothing new, nothing stale: nothing to do, in the cut-out too. The same frame cut out again
    // with no smoothing over time gives the same person, so a paused picture costs nothing.
    if (frame && frame == m_lastFrame && !m_needsFrame) return;
    if (!frame) {
        if (!m_needsFrame || !m_lastFrame) return;
        frame = m_lastFrame;
    }
    m_lastFrame = frame;
    m_needsFrame = false;
    m_working = true;
    const auto blur = m_blur;
    foundation::runOffMain(
        foundation::BackgroundTask{m_queue, m_poster, m_lifetime.handle()},
        [processor = m_processor, frame, blur, target = m_targetSize,
         placement = m_popOutPlacement]() -> std::pair<std::optional<render::StudioProcessedCamera>, bool> {
            std::optional<CutoutCameraFrame> done = processor->process(scaledToCover(*frame, target), blur);
            if (!done || done->picture.isNull()) return {std::nullopt, true};
            render::StudioProcessedCamera made{std::move(done->picture), blur, std::nullopt};
            if (!blur && placement) made.popOut = render::StudioPopOutLayer::make(made.picture, *placement);
            return {std::move(made), done->holdsPerson};
        },
        [this](std::pair<std::optional<render::StudioProcessedCamera>, bool> done) {
            finished(std::move(done.first), done.second);
        });
}

void StudioCutoutCameraPump::finished(std::optional<render::StudioProcessedCamera> picture, bool holdsPerson) {
    m_working = false;
    if (!picture) return;  // the previous picture stays
    const bool cutOut = !picture->blur;
    m_picture = std::move(*picture);
    ++m_pictureCount;
    if (cutOut) setFoundNoPerson(!holdsPerson);
    if (m_onPicture) m_onPicture();
}

void StudioCutoutCameraPump::setFoundNoPerson(bool none) {
    if (none == m_foundNoPerson) return;
    m_foundNoPerson = none;
    emit foundNoPersonChanged();
}

}  // namespace studio
