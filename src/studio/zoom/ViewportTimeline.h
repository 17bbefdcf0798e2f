#pragma once

#include <vector>

#include "recorder/PointerCaptureFile.h"
#include "studio/document/RecordingClipTimeline.h"
#include "studio/zoom/CardAngle.h"
#include "studio/zoom/ZoomCue.h"

namespace studio::zoom {

// The visible part of the recorded frame: magnified `magnification` times (≥ 1) around
// `anchor` (normalized coordinates of the recorded frame).
struct ViewportFrame {
    double magnification = 1;
    Point anchor{0.5, 0.5};
    bool operator==(const ViewportFrame&) const = default;
};

// The precomputed camera path of an edited recording: one sample every 1/120 s of editor time,
// built once from the zoom cues, the pointer data and the cut list by damped springs, then only
// read (preview, export renderer, reframing, the shrinking camera bubble). A plain value; the
// build is pure and may run on any thread.
class ViewportTimeline {
public:
    static constexpr double sampleRate = 120;

    // One unzoomed frame of length 0.
    ViewportTimeline();
    ViewportTimeline(const std::vector<ZoomCue>& cues, const recorder::PointerCaptureFile& pointerCapture,
                     const studio::RecordingClipTimeline& clipTimeline);

    static const ViewportTimeline& empty();

    // Lookups at an editor time, interpolated between samples; a time before 0 (or NaN) reads
    // the first sample, one past the end the last.
    ViewportFrame frame(double editorTime) const;
    // How far into its zoom the frame is, 0 … 1; every separate zoom peaks at 1.
    double zoomAmount(double editorTime) const;
    CardAngle angle(double editorTime) const;

    const std::vector<ViewportFrame>& frames() const { return m_frames; }
    const std::vector<CardAngle>& angles() const { return m_angles; }
    const std::vector<double>& zoomAmounts() const { return m_zoomAmounts; }
    double duration() const { return m_duration; }

    bool operator==(const ViewportTimeline&) const = default;

private:
    struct Position {
        std::size_t index = 0;
        double fraction = 0;
        bool exact = true;
    };
    Position position(double editorTime) const;

    std::vector<ViewportFrame> m_frames;
    std::vector<CardAngle> m_angles;
    std::vector<double> m_zoomAmounts;
    double m_duration = 0;
};

}  // namespace studio::zoom
