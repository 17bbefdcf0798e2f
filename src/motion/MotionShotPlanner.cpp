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

std::vector<QRectF> motionRegions(const MotionImageFindings& findings) {
    std::vector<QRectF> accepted;
    const std::vector<QRectF> blocks = headingBlocks(findings.lines);
    for (std::size_t i = 0; i < std::min<std::size_t>(2, blocks.size()); ++i) {
        if (!refused(blocks[i], accepted)) accepted.push_back(blocks[i]);
    }
    std::vector<MotionSalientObject> salient = findings.objects;
    std::ranges::stable_sort(salient, std::greater<>(), &MotionSalientObject::confidence);
    salient.insert(salient.end(), findings.attention.begin(), findings.attention.end());
    for (const MotionSalientObject& object : salient) {
        if (accepted.size() > 2) break;
        const double a = area(object.box);
        if (!(a > kSmallestArea && a < kLargestArea)) continue;
        if (!refused(object.box, accepted)) accepted.push_back(object.box);
    }
    std::ranges::stable_sort(accepted, [](const QRectF& a, const QRectF& b) {
        const double dy = a.center().y() - b.center().y();
        if (std::abs(dy) > kRowBand) return dy < 0;
        return a.center().x() < b.center().x();
    });
    return accepted;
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

MotionPlan automaticMotionPlan(const std::vector<QRectF>& regions) {
    MotionPlan plan = MotionPlan::standard();
    if (regions.empty()) return plan;
    plan.shots.clear();
    using annotation::TiltPreset;
    plan.shots.push_back(shot({0.5, 0.5}, 1.0, TiltPreset::hero, 1.0));
    for (std::size_t k = 0; k < regions.size(); ++k) {
        const QPointF centre = regions[k].center();
        plan.shots.push_back(shot({centre.x(), centre.y()}, closeUpZoom(regions[k]),
                                  k % 2 == 0 ? TiltPreset::left : TiltPreset::right, 1.5));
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
            findings.lines.push_back(
                {line.text, QRectF(b.x() / w, b.y() / h, b.width() / w, b.height() / h)});
        }
    }
    const platform::PictureSaliency saliency = analysis.saliency(image);
    for (const auto& object : saliency.objects) findings.objects.push_back({object.box, object.confidence});
    for (const auto& area : saliency.attention) findings.attention.push_back({area.box, area.confidence});
    return findings;
}

}  // namespace motion
