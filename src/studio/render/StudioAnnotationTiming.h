#pragma once

#include <QString>

#include "studio/render/StudioAnnotation.h"

namespace studio::render {

// How a mark shows at one moment. Offsets are in widths and heights of the content rect
// (positive y down); the scale is about the centre of the mark's bounds.
struct StudioAnnotationAnimationState {
    double opacity = 1;
    double offsetX = 0;
    double offsetY = 0;
    double scale = 1;
    double reveal = 1;  // share of the label's characters typed so far

    bool operator==(const StudioAnnotationAnimationState&) const = default;
};

// Pure functions of a mark, shared by the live preview and the export; any thread.
// The fade in and out: a third of the span, at most 0.3 s (`none`) or 0.7 s (the others).
double rampDuration(const StudioAnnotation& mark);
// How long a label types: 0.065 s a character (grapheme), at least the ramp, at most 0.4 of the span.
double typingDuration(const StudioAnnotation& mark);
// Until the mark is fully shown: the typing for `typewriter`, else the ramp.
double entranceDuration(const StudioAnnotation& mark);
// The state at source time `time`; outside [start, end] nothing shows.
StudioAnnotationAnimationState animationState(const StudioAnnotation& mark, double time);
// Opacity above 0.001.
bool isVisible(const StudioAnnotation& mark, double time);
// What a typing label shows at `reveal`: its first floor(n × reveal) characters of n, counted
// as grapheme clusters, so an emoji or an accented letter is never cut in half.
QString typedText(const QString& text, double reveal);

}  // namespace studio::render
