#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "annotation/engine/InkPath.h"
#include "annotation/engine/PathQt.h"
#include "annotation/engine/StrokePipeline.h"

namespace annotation {
namespace {

using ElementKind = PathElement::Kind;

// Exact positions (no lag) and an even radius of size / 2.
StrokeOptions evenOptions(double size) {
    StrokeOptions options;
    options.size = size;
    options.streamline = 0;
    options.thinning = 0;
    options.last = true;
    return options;
}

Path inkPath(const std::vector<Vec>& samples, const StrokeOptions& options) {
    StrokePipeline pipeline;
    pipeline.prepare(samples, options);
    InkPathSink sink;
    if (pipeline.pointCount() > 0) {
        pipeline.computeRadii(options);
        traceOutline(pipeline, options, sink);
    }
    return sink.path;
}

// Each subpath flattened into a polygon (curves sampled), so that its area and reach can be
// measured.
std::vector<std::vector<Vec>> flattenedSubpaths(const Path& path) {
    std::vector<std::vector<Vec>> out;
    Vec current;
    for (const PathElement& e : path.elements()) {
        switch (e.kind) {
            case ElementKind::move:
                out.push_back({e.point});
                break;
            case ElementKind::line:
                out.back().push_back(e.point);
                break;
            case ElementKind::quad:
                for (int k = 1; k <= 8; ++k) {
                    const double t = k / 8.0, u = 1 - t;
                    out.back().push_back(current * (u * u) + e.control1 * (2 * u * t) +
                                         e.point * (t * t));
                }
                break;
            case ElementKind::cubic:
                for (int k = 1; k <= 8; ++k) {
                    const double t = k / 8.0, u = 1 - t;
                    out.back().push_back(current * (u * u * u) + e.control1 * (3 * u * u * t) +
                                         e.control2 * (3 * u * t * t) + e.point * (t * t * t));
                }
                break;
            case ElementKind::close:
                break;
        }
        current = e.point;
    }
    return out;
}

double signedArea(const std::vector<Vec>& polygon) {
    double area = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Vec& a = polygon[i];
        const Vec& b = polygon[(i + 1) % polygon.size()];
        area += a.x * b.y - b.x * a.y;
    }
    return area / 2;
}

TEST(InkPath, OnePointStrokeIsACircle) {
    StrokePipeline pipeline;
    const StrokeOptions options = evenOptions(16);
    pipeline.prepare({{40, 30}}, options);
    pipeline.computeRadii(options);
    InkPathSink sink;
    traceOutline(pipeline, options, sink);

    EXPECT_EQ(sink.current, (Vec{32, 30, 1}));  // the circle's left-most point
    EXPECT_FALSE(sink.lastControl.has_value());
    const std::vector<std::vector<Vec>> subpaths = flattenedSubpaths(sink.path);
    ASSERT_EQ(subpaths.size(), 1u);
    for (const Vec& p : subpaths[0]) EXPECT_NEAR(std::hypot(p.x - 40, p.y - 30), 8, 0.01);
    EXPECT_EQ(sink.path.elements().back().kind, ElementKind::close);

    InkPathSink empty;
    traceOutline(StrokePipeline{}, options, empty);
    EXPECT_TRUE(empty.path.isEmpty());
}

TEST(InkPath, TwoPointStrokeIsOneCappedOutlineInEitherDirection) {
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "right to left" : "left to right");
        StrokeOptions options = evenOptions(10);
        options.simulatePressure = false;  // no densifying: two stroke points
        std::vector<Vec> samples{{0, 0, 0.5}, {100, 0, 0.5}};
        if (reversed) std::swap(samples[0], samples[1]);
        const Path path = inkPath(samples, options);
        ASSERT_EQ(flattenedSubpaths(path).size(), 1u);
        const QPainterPath drawn = toQPainterPath(path);
        EXPECT_TRUE(drawn.contains(QPointF(50, 0)));
        EXPECT_TRUE(drawn.contains(QPointF(50, 4.5)));
        EXPECT_FALSE(drawn.contains(QPointF(50, 5.5)));
        EXPECT_TRUE(drawn.contains(QPointF(-4.5, 0)));  // round caps beyond both ends
        EXPECT_TRUE(drawn.contains(QPointF(104.5, 0)));
        EXPECT_FALSE(drawn.contains(QPointF(105.5, 0)));
        EXPECT_FALSE(drawn.contains(QPointF(103.9, 3.9)));  // outside the cap's half circle
    }
}

TEST(InkPath, DoublingBackCutsIntoOverlappingPartsOfOneOrientation) {
    const StrokeOptions options = evenOptions(4);
    const Path path =
        inkPath({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {20, 2}, {10, 4}, {0, 6}}, options);
    const std::vector<std::vector<Vec>> subpaths = flattenedSubpaths(path);
    ASSERT_EQ(subpaths.size(), 2u);
    for (const std::vector<Vec>& part : subpaths) {
        double reach = 0;
        for (const Vec& p : part) reach = std::max(reach, p.x);
        EXPECT_NEAR(reach, 32, 0.05);  // both parts end and start at the tip
    }
    EXPECT_GT(signedArea(subpaths[0]) * signedArea(subpaths[1]), 0);
    const QPainterPath drawn = toQPainterPath(path);
    EXPECT_TRUE(drawn.contains(QPointF(29, 0.2)));  // where the parts overlap, still filled
    EXPECT_TRUE(drawn.contains(QPointF(15, 3)));
}

TEST(InkPath, RightAngleIsCutOnlyWhenItsNeighboursAreClose) {
    const StrokeOptions options = evenOptions(4);  // radius 2
    const Path wide = inkPath({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {30, 10}, {30, 20}}, options);
    EXPECT_EQ(flattenedSubpaths(wide).size(), 1u);

    const Path tight = inkPath(
        {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {31.5, 0}, {31.5, 1.5}, {31.5, 11.5}, {31.5, 21.5}},
        options);
    const std::vector<std::vector<Vec>> parts = flattenedSubpaths(tight);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_GT(signedArea(parts[0]) * signedArea(parts[1]), 0);
    const QPainterPath drawn = toQPainterPath(tight);
    EXPECT_TRUE(drawn.contains(QPointF(31.5, 0)));
    EXPECT_TRUE(drawn.contains(QPointF(31.5, 15)));
}

TEST(InkPath, GentleCurveIsOneOutline) {
    std::vector<Vec> samples;
    for (int i = 0; i <= 40; ++i) {
        const double angle = i * 0.05;
        samples.push_back({200 * std::cos(angle), 200 * std::sin(angle)});
    }
    EXPECT_EQ(flattenedSubpaths(inkPath(samples, evenOptions(6))).size(), 1u);
}

TEST(InkPathSink, ArcsAndSmoothCurves) {
    InkPathSink sink;
    sink.move({0, 0, 0.3});
    EXPECT_EQ(sink.current, (Vec{0, 0, 1}));
    sink.smoothQuadCurve({10, 0});
    EXPECT_EQ(sink.lastControl, (Vec{0, 0, 1}));  // the first curve is straight
    sink.smoothQuadCurve({20, 0});
    EXPECT_EQ(sink.lastControl, (Vec{20, 0, 1}));  // mirrored about the current point
    EXPECT_EQ(sink.path.elements().back().control1, (Vec{20, 0, 1}));

    // A half circle from the current point, bulging to the left of travel on screen.
    sink.arc(5, {20, 10});
    EXPECT_FALSE(sink.lastControl.has_value());
    const std::vector<Vec> outline = flattenedSubpaths(sink.path)[0];
    double reach = 0;
    for (const Vec& p : outline) reach = std::max(reach, p.x);
    EXPECT_NEAR(reach, 25, 0.01);
    EXPECT_EQ(sink.path.currentPoint(), (Vec{20, 10, 1}));

    const size_t before = sink.path.elements().size();
    sink.arc(5, {20, 10});  // to the current point: nothing
    EXPECT_EQ(sink.path.elements().size(), before);
    sink.arc(0, {0, 10});  // zero radius: a line
    EXPECT_EQ(sink.path.elements().back().kind, ElementKind::line);
}

}  // namespace
}  // namespace annotation
