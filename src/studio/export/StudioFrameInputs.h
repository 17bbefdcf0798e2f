#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QImage>

#include "platform/CompositionReading.h"
#include "studio/document/RecordingClipTimeline.h"
#include "studio/export/CameraFrameFeed.h"

namespace studio {

// One output frame's inputs, complete before its composition starts.
struct FrameInputs {
    QImage screen;
    std::optional<QImage> camera;
    double editorTime = 0;
    double sourceTime = 0;
    // The same screen picture is still the one shown N frames later (N compositors).
    bool sourceRepeats = false;
    QImage heldScreen;  // the outgoing clip's last picture during a crossfade; null otherwise
    double heldOpacity = 0;
    double blackness = 0;  // black laid over the finished frame
};

// The window covering `editorTime` (a fade to black around its cut, a crossfade after it,
// both ends included), the first in list order; none otherwise.
std::optional<RecordingClipTransitionWindow> activeTransitionWindow(
    double editorTime, const std::vector<RecordingClipTransitionWindow>& windows);

// Works out every frame's inputs in output order from the screen pictures in output time: the
// latest picture reached within the segment (right after a cut the upcoming one), the last
// shown picture once the source runs dry, the held picture of a crossfade and the blackness
// of a fade. Reads the screen forward only, one picture ahead. One thread, frames in order.
class StudioFrameInputSource {
public:
    StudioFrameInputSource(platform::CompositionPictureReader& screen, RecordingClipTimeline timeline,
                           double framesPerSecond, int compositors);

    // The inputs of frame `index`; none when the timeline has no location or there is no
    // screen picture at all. The frame's screen becomes the last shown picture.
    std::optional<FrameInputs> inputs(std::int64_t index, CameraFrameFeed* camera);

    const std::vector<RecordingClipTransitionWindow>& windows() const { return m_windows; }

private:
    struct Sample {
        QImage picture;
        double time = 0;
    };
    std::optional<Sample> readSample();

    platform::CompositionPictureReader& m_screen;
    RecordingClipTimeline m_timeline;
    double m_fps;
    int m_compositors;
    std::vector<RecordingClipTransitionWindow> m_windows;
    std::optional<Sample> m_pending;
    QImage m_current;
    QImage m_lastShown;
    QImage m_held;
    std::optional<foundation::Uuid> m_lastSegment;
};

}  // namespace studio
