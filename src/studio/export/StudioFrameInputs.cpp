#include "studio/export/StudioFrameInputs.h"

namespace studio {

std::optional<RecordingClipTransitionWindow> activeTransitionWindow(
    double editorTime, const std::vector<RecordingClipTransitionWindow>& windows)
{
    for (const auto& window : windows) {
        const bool fade = window.kind == RecordingClipTransition::Kind::fadeToBlack;
        const double start = fade ? window.cut - window.duration * 0.5 : window.cut;
        const double end = fade ? window.cut + window.duration * 0.5 : window.cut + window.duration;
        if (start <= editorTime && editorTime <= end) return window;
    }
    return std::nullopt;
}

StudioFrameInputSource::StudioFrameInputSource(platform::CompositionPictureReader& screen,
                                               RecordingClipTimeline timeline, double framesPerSecond,
                                               int compositors)
    : m_screen(screen),
      m_timeline(std::move(timeline)),
      m_fps(framesPerSecond),
      m_compositors(std::max(1, compositors)),
      m_windows(m_timeline.transitionWindows())
{
    m_pending = readSample();
}

std::optional<StudioFrameInputSource::Sample> StudioFrameInputSource::readSample()
{
    while (auto frame = m_screen.next()) {
        if (!frame->image.isNull()) return Sample{std::move(frame->image), frame->presentationTime};
    }
    return std::nullopt;
}

std::optional<FrameInputs> StudioFrameInputSource::inputs(std::int64_t index, CameraFrameFeed* camera)
{
    const double t = double(index) / m_fps;
    const auto location = m_timeline.location(t);
    if (!location) return std::nullopt;

    if (m_lastSegment != location->segmentID) {
        if (m_lastSegment) {
            m_held = m_lastShown;
            m_current = QImage();
        }
        m_lastSegment = location->segmentID;
    }

    QImage screen;
    if (m_pending) {
        while (m_pending && t >= m_pending->time) {
            m_current = std::move(m_pending->picture);
            m_pending = readSample();
        }
        screen = !m_current.isNull() ? m_current : m_pending ? m_pending->picture : QImage();
    } else {
        screen = !m_current.isNull() ? m_current : m_lastShown;
    }
    if (screen.isNull()) return std::nullopt;

    const auto window = activeTransitionWindow(t, m_windows);
    const double ahead = double(index + m_compositors) / m_fps;
    const auto later = m_timeline.location(ahead);
    const bool repeats = (!m_pending || m_pending->time > ahead) && later &&
                         later->segmentID == location->segmentID && !window &&
                         !activeTransitionWindow(ahead, m_windows);

    FrameInputs inputs;
    inputs.screen = screen;
    if (camera) inputs.camera = camera->frame(location->sourceTime);
    inputs.editorTime = t;
    inputs.sourceTime = location->sourceTime;
    inputs.sourceRepeats = repeats;
    if (window) {
        inputs.blackness = window->blackness(t);
        if (window->kind == RecordingClipTransition::Kind::crossfade && window->incomingID == location->segmentID &&
            !m_held.isNull()) {
            inputs.heldScreen = m_held;
            inputs.heldOpacity = window->crossfadeOutgoingWeight(t);
        }
    }
    m_lastShown = screen;
    return inputs;
}

}  // namespace studio
