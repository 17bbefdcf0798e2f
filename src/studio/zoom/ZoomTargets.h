#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "recorder/PointerCaptureFile.h"
#include "studio/document/RecordingClipTimeline.h"
#include "studio/zoom/ZoomCue.h"

// What the camera of the viewport timeline aims at, frame by frame: the cue in effect, its
// magnification, and a view centre that follows the pointer through a dead zone, re-centres on
// clicks and widens while typing. One planner serves one build: its cursors only move forward,
// so frames must be asked for in editor-time order.
namespace studio::zoom {

// Half the visible extent at magnification m: 1/(2·max(1, m)).
double halfExtent(double magnification);
// The view centre of a unit position (0 … 1 across the reachable centres).
double centerFromUnit(double unit, double halfExtent);
// None when the view is (nearly) the whole frame.
std::optional<double> unitFromCenter(double center, double halfExtent);
// Moves centre c as little as needed so p stays `margin` inside the view.
double keepingPointVisible(double point, double center, double halfExtent, double margin);
// Where the view centres for an aim point; bias pulls toward keeping the frame's edges in view.
Point biasedViewCenter(Point aim, ZoomAnchorMode mode, double magnification, double boundsBias);
// The cue's magnification at a source time (drift grows it by up to 10 %).
double magnification(const ZoomCue& cue, double sourceTime);

// A pointer sample of the recording, in source time.
struct PointerSample {
    enum class Kind { travel, press, release };
    double time = 0;
    Point point;
    Kind kind = Kind::travel;
};

// What a build prepares from the pointer data alone: the usable samples in time order and the
// smoothed 30 Hz track. Builds over the same pointer data share one.
struct PointerPreparation {
    std::vector<PointerSample> samples;
    std::vector<Point> track;
    double trackStart = 0;
    std::vector<double> keystrokes;  // finite ones, ascending

    static std::shared_ptr<const PointerPreparation> make(const recorder::PointerCaptureFile& pointer);
};

class ZoomTargetPlanner {
public:
    // Everything a build prepares before its first frame: the adjusted cues, the presses,
    // keystrokes and smart anchor tracks inside the clip. Immutable; builds whose cues, pointer
    // data and covered source (the union of the segments, and where the last one ends) agree
    // share one, since it depends on nothing else.
    class Preparation {
    public:
        static std::shared_ptr<const Preparation> make(const std::vector<ZoomCue>& cues,
                                                       std::shared_ptr<const PointerPreparation> pointer,
                                                       const studio::RecordingClipTimeline& clipTimeline);
        // This preparation is the one make() would give for these inputs.
        bool serves(const std::vector<ZoomCue>& cues, const PointerPreparation* pointer,
                    const studio::RecordingClipTimeline& clipTimeline) const;
        const std::shared_ptr<const PointerPreparation>& pointer() const { return m_pointer; }

    private:
        friend class ZoomTargetPlanner;
        struct SmartEntry {
            double time = 0;
            Point point;
        };
        // An enabled cue, laid out for the per-frame search.
        struct Candidate {
            double start = 0;
            double end = 0;
            int score = 0;
            bool jumps = false;
            const ZoomCue* cue = nullptr;
        };
        static std::vector<studio::TimeRange> coverage(const studio::RecordingClipTimeline& clipTimeline);
        static double sourceEnd(const studio::RecordingClipTimeline& clipTimeline);
        bool isInsideClip(double sourceTime) const;
        void buildSmartTracks(const std::vector<PointerSample>& inside);

        std::vector<ZoomCue> m_givenCues;
        std::shared_ptr<const PointerPreparation> m_pointer;
        std::vector<studio::TimeRange> m_coverage;  // sorted, merged
        double m_sourceEnd = 0;
        std::vector<ZoomCue> m_cues;
        std::vector<Candidate> m_enabled;
        std::vector<double> m_boundaries;  // every enabled cue's start and end, sorted, distinct
        std::vector<PointerSample> m_presses;
        std::vector<double> m_keystrokes;
        std::map<foundation::Uuid, std::vector<SmartEntry>> m_smartTracks;
    };

    // What a build carries from one frame to the next; a frame computed after resume() with
    // the cursor of an earlier build at the same frame continues that build exactly.
    struct Cursor {
        std::ptrdiff_t previousTarget = -1;  // index into adjustedCues()
        bool hasPrevious = false;
        std::optional<std::size_t> previousSegment;
        bool heldValid = false;
        Point held{0, 0};
        std::ptrdiff_t pressAtSource = -1;
        std::ptrdiff_t pressAtLookahead = -1;
        std::size_t keystrokeCursor = 0;
        Point previousUnit{0.5, 0.5};
    };

    ZoomTargetPlanner(const std::vector<ZoomCue>& cues, const recorder::PointerCaptureFile& pointer,
                      const studio::RecordingClipTimeline& clipTimeline);
    ZoomTargetPlanner(std::shared_ptr<const Preparation> preparation, const studio::RecordingClipTimeline& clipTimeline);

    Cursor cursor() const;
    void resume(const Cursor& cursor);

    struct Frame {
        const ZoomCue* target = nullptr;  // into adjustedCues()
        double magnification = 1;
        Point unit{0.5, 0.5};
        Point center{0.5, 0.5};
        double sourceTime = 0;
        bool segmentChanged = false;
        // The latest press at or before sourceTime.
        std::optional<Point> latestPressPoint;
        double latestPressTime = 0;
    };

    // The frame at editor time t; `previousAnchor` is the anchor the build produced for the
    // frame before ((0.5, 0.5) before the first).
    Frame next(double editorTime, Point previousAnchor);

    const std::vector<ZoomCue>& adjustedCues() const { return m_prep.m_cues; }
    const ZoomCue* cueInEffect(double sourceTime) const;
    // The smoothed 30 Hz pointer track; none when nothing was recorded.
    std::optional<Point> track(double sourceTime) const;
    std::optional<Point> smartAnchor(const ZoomCue& cue, double sourceTime) const;

private:
    struct Location {
        double sourceTime = 0;
        std::optional<std::size_t> segment;
        double segmentEnd = 0;
        double editorStart = 0;
    };

    // The answer of cueInEffect() holds between two neighbouring cue boundaries, so each
    // caller keeps the last open interval it asked about.
    struct EffectCache {
        double lower = 1;
        double upper = 0;  // empty
        const ZoomCue* cue = nullptr;
    };
    const ZoomCue* cueInEffect(double sourceTime, EffectCache& cache) const;
    Location locate(double editorTime) const;
    std::optional<studio::RecordingClipTimeline::Location> clipLocation(double editorTime) const;
    // Source time at an editor time inside the segment of `here` (look-ahead never leaves it).
    double sourceTimeAt(double editorTime, const Location& here) const;

    std::shared_ptr<const Preparation> m_prepared;
    const Preparation& m_prep;
    studio::RecordingClipTimeline m_clip;  // a copy: the planner may outlive the caller's value
    std::vector<double> m_segmentEnds;     // editor time at each segment's end
    double m_duration = 0;
    EffectCache m_effectNow;
    EffectCache m_effectAhead;

    Cursor m_cursor;
    const ZoomCue* m_previousTarget = nullptr;  // the cue of m_cursor.previousTarget
};

}  // namespace studio::zoom
