#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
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
// built from the zoom cues, the pointer data and the cut list by damped springs, then only
// read (preview, export renderer, reframing, the shrinking camera bubble). A plain value.
//
// Making one only keeps its inputs: the samples are built in full on the first read, once,
// whichever thread reads first (the build is pure), so an edit that replaces the timeline
// costs nothing until someone looks at it. Copies share the built samples.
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

    const std::vector<ViewportFrame>& frames() const { return samples().frames; }
    const std::vector<CardAngle>& angles() const { return samples().angles; }
    const std::vector<double>& zoomAmounts() const { return samples().zoomAmounts; }
    double duration() const { return m_duration; }
    // The samples were built (by a read, or because there was nothing to build).
    bool isBuilt() const;

    bool operator==(const ViewportTimeline& other) const;

private:
    struct Samples {
        std::vector<ViewportFrame> frames;
        std::vector<CardAngle> angles;
        std::vector<double> zoomAmounts;
    };
    struct Inputs {
        std::vector<ZoomCue> cues;
        recorder::PointerCaptureFile pointer;  // travel, presses and keystrokes only
        studio::RecordingClipTimeline clipTimeline;
    };
    // Shared by copies. `inputs` is dropped once `samples` is built, under `once`; afterwards
    // both are only read.
    struct State {
        std::once_flag once;
        std::atomic<bool> built = false;
        std::optional<Inputs> inputs;
        Samples samples;
    };
    struct Position {
        std::size_t index = 0;
        double fraction = 0;
        bool exact = true;
    };

    static Samples build(const Inputs& inputs, double duration);
    const Samples& samples() const;
    Position position(double editorTime, std::size_t count) const;

    std::shared_ptr<State> m_state;
    double m_duration = 0;
};

}  // namespace studio::zoom
