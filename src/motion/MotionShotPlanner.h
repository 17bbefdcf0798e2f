#pragma once

#include <QImage>
#include <QRectF>
#include <optional>
#include <string>
#include <vector>

#include "motion/MotionCameraPath.h"
#include "motion/MotionPlan.h"

namespace platform {
class ImageAnalysis;
class TextRecognizer;
}  // namespace platform

namespace motion {

// What the planner learns from a screenshot. Every box is in unit coordinates of the picture,
// origin top-left, x right and y down (0…1).
struct MotionTextLine {
    std::string text;
    QRectF box;
};
struct MotionSalientObject {
    QRectF box;
    double confidence = 0;
};
struct MotionImageFindings {
    std::vector<MotionTextLine> lines;
    std::vector<MotionSalientObject> objects;    // object-like regions
    std::vector<MotionSalientObject> attention;  // where the eye goes, in the analysis's order
    // Windows, dialogs and panels: rectangles framed all round, the most completely first.
    std::vector<MotionSalientObject> frames;
};

// The headings among the lines: lines of at least 3 characters whose height is 1.45 times the
// median or more, merged top to bottom into blocks of close, like-sized, overlapping lines;
// largest first (width × line height).
std::vector<QRectF> headingBlocks(const std::vector<MotionTextLine>& lines);

// A band along an edge of the picture, or a part of one: a taskbar, a panel, a menu bar. Never
// worth a close-up.
bool isDesktopBar(const QRectF& region);

// At most three regions worth a close-up, in reading order: up to two heading blocks (a
// heading in a window of at most a quarter of the picture stands for that window, so the
// close-up shows all of it however much of it was read), then windows and other framed
// rectangles, then salient objects (each of area between 0.4 % and 60 %) while fewer than three
// are taken; bars of the desktop never count, and a candidate overlapping an accepted region
// by more than 35 % of the smaller, or with its centre within 0.16 of one's, is refused.
std::vector<QRectF> motionRegions(const MotionImageFindings& findings);

// The close-up zoom for a region: 2.4 for small ones, 0.68 / its larger side held to 1.5…2.4,
// on steps of 0.05.
double closeUpZoom(const QRectF& region);

// A wide opening shot, a close-up per region with alternating tilts, and a wide closing shot;
// the standard plan without regions. With the film's layout, a close-up's zoom is lowered (in
// steps of 0.05, down to 1) until its whole region stays inside the frame under its tilt, from
// the camera's arrival to the end of its drift.
MotionPlan automaticMotionPlan(const std::vector<QRectF>& regions,
                               const std::optional<MotionLayout>& layout = std::nullopt);

// Whether all of `region` (unit coordinates of the screenshot) shows inside the frame, a
// margin of 2 % of its shorter side within its edges, while the camera holds `shot`.
bool showsWholeRegion(const MotionShot& shot, const QRectF& region, const MotionLayout& layout,
                      bool drifts);

// The findings of a screenshot: its text lines as `recognizer` reads them and where it draws
// the eye as `analysis` sees it (each part empty when its service fails). Blocks: call it
// from a worker.
MotionImageFindings findMotionFindings(const QImage& image, platform::TextRecognizer& recognizer,
                                       platform::ImageAnalysis& analysis);

}  // namespace motion
