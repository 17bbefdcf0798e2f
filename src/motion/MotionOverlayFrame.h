#pragma once

#include <QRectF>
#include <optional>
#include <string>

#include "motion/MotionCardRenderer.h"

class QPainter;

namespace motion {

struct MotionPlan;

// What a Motion film lays over the filmed picture at one instant: the caption of the current
// shot, the closing fade to black and the intro or outro title card. A pure value, recomputed
// for every preview update and every exported frame; drawing it touches only the painter it is
// given, so it may run on any thread.
struct MotionOverlayFrame {
    std::optional<std::string> title;     // already trimmed; absent when no caption shows
    double titleAge = 0;                  // seconds since the caption began to show
    double titleLeaving = 0;              // 0 while the caption stays, then rising by 1 per 0.35 s
    double fade = 0;                      // darkness of the closing fade, 0 (none) … 1 (black)
    std::optional<MotionCardFrame> card;  // the intro or outro card, absent between them

    bool operator==(const MotionOverlayFrame&) const = default;

    // Nothing to show: no caption, no card, no fade worth drawing.
    bool isEmpty() const;
    // Draws the caption, the fade over it and the card over both, filling `rect` of a painter
    // whose y axis points down. Nothing when the rect is at most 1 unit wide or high.
    void draw(QPainter& painter, const QRectF& rect) const;
};

// The overlay of `plan` at `time` seconds of the film: a caption comes on a quarter second
// before the camera reaches its shot and leaves during the next move (the earlier shot wins
// where two overlap); `zoomOut` and `fade` endings darken to black, which stays under the outro
// card; the intro card leaves over its last min(half its length, 0.45 s).
MotionOverlayFrame overlay(const MotionPlan& plan, double time);

// The caption pill near the bottom of `rect`: it comes up and in over 0.35 s, its words rise
// into place one after the other, and it sinks and fades while it leaves.
void drawMotionTitle(QPainter& painter, const std::string& title, double age, double leaving,
                     const QRectF& rect);

// 6x⁵ − 15x⁴ + 10x³: an ease that starts and ends at rest.
double smootherstep(double x);

// The pill of a caption in `rect` (view space, y down) at entry `a` and exit `z` (both eased,
// 0…1) for a font size `f` and a text width: centred, 7 % of the height above the bottom edge,
// settling down by 0.25 f as it enters and sinking by 0.2 f as it leaves.
QRectF motionTitlePill(const QRectF& rect, double f, double textWidth, double a, double z);

}  // namespace motion
