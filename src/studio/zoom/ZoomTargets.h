#pragma once

#include <cstddef>
#include <optional>
#include <map>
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

class ZoomTargetPlanner {
public:
    ZoomTargetPlanner(const std::vector<ZoomCue>& cues, const recorder::PointerCaptureFile& pointer,
                      const studio::RecordingClipTimeline& clipTimeline);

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

    const std::vector<ZoomCue>& adjustedCues() const { return m_cues; }
    const ZoomCue* cueInEffect(double sourceTime) const;
    // The smoothed 30 Hz pointer track; none when nothing was recorded.
    std::optional<Point> track(double sourceTime) const;
    std::optional<Point> smartAnchor(const ZoomCue& cue, double sourceTime) const;

private:
    struct Sample {
        enum class Kind { travel, press, release };
        double time = 0;
        Point point;
        Kind kind = Kind::travel;
    };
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
    void buildTrack(const std::vector<Sample>& samples);
    void buildSmartTracks(const std::vector<Sample>& inside);
    bool isInsideClip(double sourceTime) const;

    studio::RecordingClipTimeline m_clip;  // a copy: the planner may outlive the caller's value
    std::vector<double> m_segmentEnds;     // editor time at each segment's end
    double m_duration = 0;
    std::vector<ZoomCue> m_cues;
    std::vector<Candidate> m_enabled;
    std::vector<double> m_boundaries;  // every enabled cue's start and end, sorted, distinct
    EffectCache m_effectNow;
    EffectCache m_effectAhead;
    std::vector<Sample> m_presses;
    std::vector<double> m_keystrokes;
    std::vector<Point> m_track;
    double m_trackStart = 0;
    std::map<foundation::Uuid, std::vector<SmartEntry>> m_smartTracks;

    const ZoomCue* m_previousTarget = nullptr;
    bool m_hasPrevious = false;
    std::optional<std::size_t> m_previousSegment;
    bool m_heldValid = false;
    Point m_held{0, 0};
    std::ptrdiff_t m_pressAtSource = -1;
    std::ptrdiff_t m_pressAtLookahead = -1;
    std::size_t m_keystrokeCursor = 0;
    Point m_previousUnit{0.5, 0.5};
};

}  // namespace studio::zoom
