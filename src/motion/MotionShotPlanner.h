#pragma once

#include <QImage>
#include <QRectF>
#include <string>
#include <vector>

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
};

// The headings among the lines: lines of at least 3 characters whose height is 1.45 times the
// median or more, merged top to bottom into blocks of close, like-sized, overlapping lines;
// largest first (width × line height).
std::vector<QRectF> headingBlocks(const std::vector<MotionTextLine>& lines);

// At most three regions worth a close-up, in reading order: up to two heading blocks, then
// salient objects (area between 0.4 % and 60 %) while fewer than three are taken; a candidate
// overlapping an accepted region by more than 35 % of the smaller, or with its centre within
// 0.16 of one's, is refused.
std::vector<QRectF> motionRegions(const MotionImageFindings& findings);

// The close-up zoom for a region: 2.4 for small ones, 0.68 / its larger side held to 1.5…2.4,
// on steps of 0.05.
double closeUpZoom(const QRectF& region);

// A wide opening shot, a close-up per region with alternating tilts, and a wide closing shot;
// the standard plan without regions.
MotionPlan automaticMotionPlan(const std::vector<QRectF>& regions);

// The findings of a screenshot: its text lines as `recognizer` reads them and where it draws
// the eye as `analysis` sees it (each part empty when its service fails). Blocks: call it
// from a worker.
MotionImageFindings findMotionFindings(const QImage& image, platform::TextRecognizer& recognizer,
                                       platform::ImageAnalysis& analysis);

}  // namespace motion
