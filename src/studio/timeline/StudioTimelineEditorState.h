#pragma once

#include <optional>
#include <string>

#include "studio/timeline/StudioTimelineScale.h"

namespace studio {

// The timeline editor's view state: how far it is zoomed, how wide the lanes area measured and
// where it is scrolled, with the operations its gestures, toolbar and playback use. None of it
// is stored with the recording: every editor starts at zoom 1, scrolled to the start. Plain
// logic; the widget applies the scroll offset it leaves.
struct StudioTimelineEditorState {
    // A zoom step smaller than this changes nothing.
    static constexpr double zoomTolerance = 0.0001;
    // The scroll offset follows the scroll bar only for moves larger than this.
    static constexpr double scrollTolerance = 0.01;
    // Lanes build blocks for the visible span and this many points either side.
    static constexpr double visibleMargin = 120;
    // While the playhead stays this far inside the view, playback doesn't scroll.
    static constexpr double revealMargin = 48;
    // One step of the zoom buttons (and its inverse, 0.625).
    static constexpr double zoomStep = 1.6;

    double zoom = 1;
    double viewportWidth = 1;  // at least 1
    double scrollX = 0;        // points of content

    [[nodiscard]] StudioTimelineScale scale(double duration) const {
        return {viewportWidth, duration, zoom};
    }
    // The furthest the content scrolls.
    [[nodiscard]] double maxScrollX(double duration) const;

    // A new measured width (at least 1), then the zoom is held to what it allows.
    void setViewportWidth(double width, double duration);
    // Holds the zoom to 1...maxZoom; the scroll offset is left alone. True when it changed.
    bool clampZoom(double duration);
    // Multiplies the zoom by `factor`, keeping `anchor` (editor seconds; none: the middle of
    // the view) where it is on screen, the offset held inside the content. True when the zoom
    // changed; a non-positive or non-finite factor, an empty recording or a step under the
    // tolerance changes nothing.
    bool zoomTimeline(double factor, std::optional<double> anchor, double duration);
    // The time to zoom around: the playhead while it is in view, else the middle of the view.
    [[nodiscard]] double zoomAnchorTime(double currentTime, double duration) const;
    // Back to zoom 1 at the start. True when it was zoomed in.
    bool fitTimeline();
    // Scrolls so that a playhead at `time` stays in view: once it comes within 48 points of
    // either edge, it is put a third of the way in while playing, else in the middle. Nothing
    // when the whole recording fits. True when the offset changed.
    bool revealPlayhead(double time, double duration, bool isPlaying);
    // A scroll by the user (the scroll bar or the wheel): taken only when it moves more than
    // the tolerance. True when taken.
    bool scrollTo(double offset, double duration);

    // The editor seconds the lanes build blocks for: the visible span widened by 120 points
    // each side, within the recording; 0...0 for an empty recording.
    struct Range {
        double lower = 0;
        double upper = 0;
        bool operator==(const Range&) const = default;
    };
    [[nodiscard]] static Range visibleRange(double scrollX, double viewportWidth, double duration, double zoom);
    [[nodiscard]] Range visibleRange(double duration) const {
        return visibleRange(scrollX, viewportWidth, duration, zoom);
    }

    // The zoom slider: logarithmic over 1...maxZoom, reading 0 when nothing can be zoomed.
    [[nodiscard]] static double zoomSliderValue(double zoom, double maxZoom);
    [[nodiscard]] static double zoomForSliderValue(double value, double maxZoom);
    // "235%" for a zoom of 2.345 (halves away from zero).
    [[nodiscard]] static std::string zoomReadout(double zoom);

private:
    [[nodiscard]] double middleTime(double duration) const;
};

}  // namespace studio
