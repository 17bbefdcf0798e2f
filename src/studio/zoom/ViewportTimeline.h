#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "recorder/KeystrokeCaptionTimeline.h"
#include "recorder/PointerCaptureFile.h"
#include "studio/document/RecordingClipTimeline.h"
#include "studio/zoom/CardAngle.h"
#include "studio/zoom/ZoomCue.h"
#include "studio/zoom/ZoomTargets.h"

namespace studio::zoom {

// The visible part of the recorded frame: magnified `magnification` times (≥ 1) around
// `anchor` (normalized coordinates of the recorded frame).
struct ViewportFrame {
    double magnification = 1;
    Point anchor{0.5, 0.5};
    bool operator==(const ViewportFrame&) const = default;
};

// The card's angle at each sample of a camera path, kept only where it is not flat: runs of
// tilted samples, the rest flat. A path whose zooms never tilt keeps no angle at all.
class CardAngleSamples {
public:
    std::size_t size() const { return m_size; }
    CardAngle operator[](std::size_t index) const;
    // The samples kept apart from the flat ones.
    std::size_t storedCount() const;
    // Whether any sample, flat ones included, meets `test`.
    template <typename Test>
    bool any(Test test) const {
        if (storedCount() < m_size && test(CardAngle::flat())) return true;
        for (const Run& run : m_runs) {
            for (const CardAngle& angle : run.angles)
                if (test(angle)) return true;
        }
        return false;
    }

    void push_back(const CardAngle& angle);
    // Samples [begin, end) of `other`, after the last one.
    void append(const CardAngleSamples& other, std::size_t begin, std::size_t end);

    bool operator==(const CardAngleSamples&) const = default;

private:
    struct Run {
        std::size_t first = 0;
        std::vector<CardAngle> angles;
        bool operator==(const Run&) const = default;
    };
    std::vector<Run> m_runs;  // in order, none empty, none touching the next
    std::size_t m_size = 0;
};

// The precomputed camera path of an edited recording: one sample every 1/120 s of editor time,
// built from the zoom cues, the pointer data and the cut list by damped springs, then only
// read (preview, export renderer, reframing, the shrinking camera bubble). A plain value.
//
// Making one only keeps its inputs: the samples are built on the first read, once, whichever
// thread reads first (the build is pure), so an edit that replaces the timeline costs nothing
// until someone looks at it. Copies share the built samples.
//
// A timeline made after an edit from the one before it reuses that one's work where the edit
// leaves it alone: the preparation when the cues, the pointer data and the covered source are
// the same, and the samples up to the first frame the edit reaches (the build keeps its whole
// state every second, and resumes from the last such checkpoint before that frame). From each
// later checkpoint on where the rest of the cut list lines up with the earlier one and the state
// has come back to the earlier build's, the rest is the earlier build's too. The result is the
// same, to the bit, as a build from nothing.
class ViewportTimeline {
public:
    static constexpr double sampleRate = 120;

    // One unzoomed frame of length 0.
    ViewportTimeline();
    ViewportTimeline(const std::vector<ZoomCue>& cues, const recorder::PointerCaptureFile& pointerCapture,
                     const studio::RecordingClipTimeline& clipTimeline);
    // The same path, built on the work of `previous` (the timeline this edit replaces).
    ViewportTimeline(const std::vector<ZoomCue>& cues, const recorder::PointerCaptureFile& pointerCapture,
                     const studio::RecordingClipTimeline& clipTimeline, const ViewportTimeline& previous);

    static const ViewportTimeline& empty();

    // Lookups at an editor time, interpolated between samples; a time before 0 (or NaN) reads
    // the first sample, one past the end the last.
    ViewportFrame frame(double editorTime) const;
    // How far into its zoom the frame is, 0 … 1; every separate zoom peaks at 1.
    double zoomAmount(double editorTime) const;
    CardAngle angle(double editorTime) const;

    const std::vector<ViewportFrame>& frames() const { return samples().frames; }
    const CardAngleSamples& angles() const { return samples().angles; }
    const std::vector<double>& zoomAmounts() const { return samples().zoomAmounts; }
    double duration() const { return m_duration; }
    // The samples were built (by a read, or because there was nothing to build).
    bool isBuilt() const;

    bool operator==(const ViewportTimeline& other) const;

    // How the last build went, for tests and measurements: the frames it computed (the rest it
    // took from the earlier timeline), and whether it shared that one's preparation.
    struct BuildReport {
        std::size_t computedFrames = 0;
        bool reusedPreparation = false;
    };
    BuildReport buildReport() const;

    // The state is kept every `checkpointStride` frames.
    static constexpr std::size_t checkpointStride = 120;

    // Everything a build carries from one frame to the next, before a frame.
    struct Checkpoint {
        recorder::DampedSpring preview;
        std::array<recorder::DampedSpring, 2> aim;
        std::array<recorder::DampedSpring, 2> settle;
        recorder::DampedSpring zoom;
        std::array<recorder::DampedSpring, 4> angleAim;
        std::array<recorder::DampedSpring, 4> angleSettle;
        Point previousAnchor{0.5, 0.5};
        ZoomTargetPlanner::Cursor planner;
    };

private:
    struct Samples {
        std::vector<ViewportFrame> frames;
        CardAngleSamples angles;
        std::vector<double> zoomAmounts;
    };
    struct Inputs {
        std::vector<ZoomCue> cues;
        // Travel, presses and keystrokes only; shared with the timelines before and after an
        // edit that left them alone.
        std::shared_ptr<const recorder::PointerCaptureFile> pointer;
        studio::RecordingClipTimeline clipTimeline;
    };
    struct Path {
        Samples samples;
        std::vector<Checkpoint> checkpoints;  // before frames 0, stride, 2·stride, …
    };
    // Shared by copies. Built under `once`; afterwards only read. `base` is an earlier built
    // state to reuse, dropped (under `baseLock`) once this one is built.
    struct State {
        std::once_flag once;
        std::atomic<bool> built = false;
        std::optional<Inputs> inputs;
        std::shared_ptr<const ZoomTargetPlanner::Preparation> preparation;
        std::shared_ptr<const Path> path;
        std::mutex baseLock;
        std::shared_ptr<const State> base;
        BuildReport report;
    };
    struct Position {
        std::size_t index = 0;
        double fraction = 0;
        bool exact = true;
    };

    class Builder;

    static void build(State& state, double duration);
    const Samples& samples() const;
    Position position(double editorTime, std::size_t count) const;

    std::shared_ptr<State> m_state;
    double m_duration = 0;
};

}  // namespace studio::zoom
