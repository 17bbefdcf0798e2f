#include "motion/MotionShotPlanner.h"

#include <QString>
#include <algorithm>
#include <cmath>

#include "platform/ImageAnalysis.h"
#include "platform/TextRecognizer.h"

namespace motion {

namespace {

constexpr double kHeadingFactor = 1.45;
constexpr double kSmallestArea = 0.004;
constexpr double kLargestArea = 0.6;
constexpr double kOverlapShare = 0.35;
constexpr double kNearestCentres = 0.16;
constexpr double kRowBand = 0.12;
constexpr double kBarEdge = 0.01;       // a bar touches the picture's edge within this
constexpr double kBarThickness = 0.06;  // and is at most this thick across it
// A heading in a window of at most this much of the picture is filmed with its window.
constexpr double kLargestWindowForHeading = 0.25;
constexpr double kFrameMargin = 0.02;   // of the frame's shorter side, kept clear round a region
constexpr double kZoomStep = 0.05;

double area(const QRectF& r) { return r.width() * r.height(); }

bool refused(const QRectF& candidate, const std::vector<QRectF>& accepted) {
    for (const QRectF& a : accepted) {
        const QRectF common = a.intersected(candidate);
        if (!common.isEmpty() && area(common) > kOverlapShare * std::min(area(a), area(candidate)))
            return true;
        const QPointF d = a.center() - candidate.center();
        if (std::hypot(d.x(), d.y()) < kNearestCentres) return true;
    }
    return false;
}

MotionShot shot(annotation::UnitPoint focus, double zoom, annotation::TiltPreset angle, double hold) {
    MotionShot s;
    s.focus = focus;
    s.zoom = zoom;
    s.angle = angle;
    s.hold = hold;
    return s;
}

}  // namespace

std::vector<QRectF> headingBlocks(const std::vector<MotionTextLine>& lines) {
    std::vector<QRectF> boxes;
    for (const MotionTextLine& line : lines) {
        if (QString::fromStdString(line.text).toUcs4().size() >= 3) boxes.push_back(line.box);
    }
    if (boxes.size() < 2) return {};
    std::vector<double> heights;
    for (const QRectF& box : boxes) heights.push_back(box.height());
    std::ranges::sort(heights);
    const double median = heights[heights.size() / 2];
    std::vector<QRectF> headings;
    for (const QRectF& box : boxes) {
        if (box.height() >= kHeadingFactor * median) headings.push_back(box);
    }
    std::ranges::stable_sort(headings, {}, &QRectF::top);

    struct Block {
        QRectF region;
        double lineHeight;
    };
    std::vector<Block> blocks;
    for (const QRectF& line : headings) {
        if (!blocks.empty()) {
            Block& last = blocks.back();
            const double h = line.height();
            if (line.top() - last.region.bottom() < 0.9 * h &&
                std::abs(h - last.lineHeight) < 0.4 * h && line.left() < last.region.right() &&
                line.right() > last.region.left()) {
                last.region = last.region.united(line);
                continue;
            }
        }
        blocks.push_back({line, line.height()});
    }
    std::ranges::stable_sort(blocks, std::greater<>(), [](const Block& b) {
        return b.region.width() * b.lineHeight;
    });
    std::vector<QRectF> regions;
    for (const Block& block : blocks) regions.push_back(block.region);
    return regions;
}

bool isDesktopBar(const QRectF& region) {
    const bool alongTopOrBottom = region.top() <= kBarEdge || region.bottom() >= 1 - kBarEdge;
    const bool alongLeftOrRight = region.left() <= kBarEdge || region.right() >= 1 - kBarEdge;
    return (alongTopOrBottom && region.height() <= kBarThickness) ||
           (alongLeftOrRight && region.width() <= kBarThickness);
}

namespace {

// The heading as a close-up sees it: the window it lies in when a close-up can show that window
// whole (the smallest such window), else itself.
QRectF headingOrItsWindow(const QRectF& heading, const std::vector<MotionSalientObject>& frames) {
    const QRectF* window = nullptr;
    for (const MotionSalientObject& frame : frames) {
        const QRectF& box = frame.box;
        if (!box.adjusted(-0.005, -0.005, 0.005, 0.005).contains(heading)) continue;
        if (area(box) > kLargestWindowForHeading) continue;
        if (!window || area(box) < area(*window)) window = &box;
    }
    return window ? *window : heading;
}

}  // namespace

std::vector<QRectF> motionRegions(const MotionImageFindings& findings) {
    std::vector<QRectF> accepted;
    std::vector<QRectF> blocks = headingBlocks(findings.lines);
    std::erase_if(blocks, isDesktopBar);
    for (std::size_t i = 0; i < std::min<std::size_t>(2, blocks.size()); ++i) {
        const QRectF candidate = headingOrItsWindow(blocks[i], findings.frames);
        if (!refused(candidate, accepted)) accepted.push_back(candidate);
    }
    // Windows rank before the rest of what stands out. The picture's analysis finds the
    // rectangles framed all round (windows, dialogs, panels): on a screenshot they are what a
    // viewer looks at, and a heading filmed with its window keeps the letters the recogniser
    // missed in the shot.
    std::vector<MotionSalientObject> frames = findings.frames;
    std::ranges::stable_sort(frames, std::greater<>(), &MotionSalientObject::confidence);
    std::vector<MotionSalientObject> salient = findings.objects;
    std::ranges::stable_sort(salient, std::greater<>(), &MotionSalientObject::confidence);
    salient.insert(salient.begin(), frames.begin(), frames.end());
    salient.insert(salient.end(), findings.attention.begin(), findings.attention.end());
    for (const MotionSalientObject& object : salient) {
        if (accepted.size() > 2) break;
        const double a = area(object.box);
        if (!(a > kSmallestArea && a < kLargestArea) || isDesktopBar(object.box)) continue;
        if (!refused(object.box, accepted)) accepted.push_back(object.box);
    }
    std::ranges::stable_sort(accepted, [](const QRectF& a, const QRectF& b) {
        const double dy = a.center().y() - b.center().y();
        if (std::abs(dy) > kRowBand) return dy < 0;
        return a.center().x() < b.center().x();
    });
    return accepted;
}

bool showsWholeRegion(const MotionShot& shot, const QRectF& region, const MotionLayout& layout,
                      bool drifts) {
    const QSizeF canvas = layout.canvasSize;
    const QRectF frame = layout.imageFrame;
    const double margin = kFrameMargin * std::min(canvas.width(), canvas.height());
    const QRectF inside = QRectF(QPointF(0, 0), canvas).adjusted(margin, margin, -margin, -margin);
    const auto onCanvas = [&](double x, double y) {
        return QPointF(frame.left() + frame.width() * x, frame.top() + frame.height() * y);
    };
    const QPointF corners[] = {onCanvas(region.left(), region.top()), onCanvas(region.right(), region.top()),
                               onCanvas(region.right(), region.bottom()), onCanvas(region.left(), region.bottom())};
    for (const double drift : {0.0, drifts && !shot.holdsStill ? 1.0 : 0.0}) {
        const annotation::AnnotationCameraSettings camera = shotCamera(shot, drift, layout);
        for (const QPointF& corner : corners) {
            const QPointF shown = projectedPoint(corner, camera, layout);
            if (!std::isfinite(shown.x()) || !std::isfinite(shown.y()) || !inside.contains(shown)) return false;
        }
    }
    return true;
}

double closeUpZoom(const QRectF& region) {
    const double side = std::max(region.width(), region.height());
    double z = 2.4;
    if (side > 0.05) {
        const double q = 0.68 / side;
        z = q <= 1.5 ? 1.5 : std::min(q, 2.4);
    }
    return std::copysign(std::round(std::abs(20 * z)), z) / 20;
}

MotionPlan automaticMotionPlan(const std::vector<QRectF>& regions,
                               const std::optional<MotionLayout>& layout) {
    MotionPlan plan = MotionPlan::standard();
    if (regions.empty()) return plan;
    plan.shots.clear();
    using annotation::TiltPreset;
    plan.shots.push_back(shot({0.5, 0.5}, 1.0, TiltPreset::hero, 1.0));
    for (std::size_t k = 0; k < regions.size(); ++k) {
        const QPointF centre = regions[k].center();
        MotionShot closeUp = shot({centre.x(), centre.y()}, closeUpZoom(regions[k]),
                                  k % 2 == 0 ? TiltPreset::left : TiltPreset::right, 1.5);
        // A close-up that cuts off what it aims at shows less: the tilt enlarges its near side
        // and a zoom below 1.5 pans only part of the way to its focus.
        while (layout && closeUp.zoom > 1 + 1e-9 &&
               !showsWholeRegion(closeUp, regions[k], *layout, plan.drifts)) {
            closeUp.zoom = std::max(1.0, std::round((closeUp.zoom - kZoomStep) * 20) / 20);
        }
        plan.shots.push_back(closeUp);
    }
    plan.shots.push_back(shot({0.5, 0.5}, 1.0, TiltPreset::flat, 1.2));
    return plan;
}

MotionImageFindings findMotionFindings(const QImage& image, platform::TextRecognizer& recognizer,
                                       platform::ImageAnalysis& analysis) {
    MotionImageFindings findings;
    if (image.isNull()) return findings;
    if (const auto text = recognizer.recognize(image)) {
        const double w = image.width();
        const double h = image.height();
        for (const platform::RecognizedLine& line : text->lines) {
            const QRectF& b = line.box;
            // A "line" taller than it is wide is a column of marks the recogniser strung
            // together, not a line of text.
            if (b.height() > b.width()) continue;
            findings.lines.push_back(
                {line.text, QRectF(b.x() / w, b.y() / h, b.width() / w, b.height() / h)});
        }
    }
    const platform::PictureSaliency saliency = analysis.saliency(image);
    for (const auto& object : saliency.objects) findings.objects.push_back({object.box, object.confidence});
    for (const auto& area : saliency.attention) findings.attention.push_back({area.box, area.confidence});
    for (const auto& frame : saliency.frames) findings.frames.push_back({frame.box, frame.confidence});
    return findings;
}

}  // namespace motion
