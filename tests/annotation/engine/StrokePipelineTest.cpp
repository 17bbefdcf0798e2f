#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "annotation/engine/StrokePipeline.h"

namespace annotation {
namespace {

// Exact positions: no lag (streamline 0 pulls each point all the way to its sample).
StrokeOptions exactOptions(double size) {
    StrokeOptions options;
    options.size = size;
    options.streamline = 0;
    options.thinning = 0;
    options.last = true;
    return options;
}

std::vector<double> xsOf(const StrokePipeline& pipeline) {
    std::vector<double> xs;
    for (const StrokePoint& p : pipeline.strokePoints()) xs.push_back(p.point.x);
    return xs;
}

TEST(StrokePipeline, SamplesNearTheStartMergeIntoOneDot) {
    struct Case {
        std::string name;
        bool simulatePressure;
        double pressure;
        double expected;
    };
    for (const Case& c : {Case{"mouse", true, 0.2, 0.5}, Case{"pen, light", false, 0.2, 0.5},
                          Case{"pen, firm", false, 0.8, 0.8}}) {
        SCOPED_TRACE(c.name);
        StrokeOptions options;
        options.size = 16;
        options.simulatePressure = c.simulatePressure;
        StrokePipeline pipeline;
        pipeline.prepare({{0, 0, 0.1}, {1, 0, c.pressure}}, options);
        ASSERT_EQ(pipeline.pointCount(), 1);
        EXPECT_EQ(pipeline.strokePoint(0).pressure, c.expected);
        EXPECT_EQ(pipeline.strokePoint(0).point.x, 0);
    }
    StrokePipeline empty;
    empty.prepare({}, StrokeOptions{});
    EXPECT_EQ(empty.pointCount(), 0);
    EXPECT_TRUE(empty.strokePoints().empty());
}

TEST(StrokePipeline, PenPressureHasAFloor) {
    StrokeOptions pen = exactOptions(4);
    pen.simulatePressure = false;
    StrokePipeline pipeline;
    pipeline.prepare({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}, pen);
    for (const StrokePoint& p : pipeline.strokePoints()) EXPECT_EQ(p.pressure, 0.025);

    StrokeOptions mouse = exactOptions(4);
    pipeline.prepare({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}, mouse);
    for (const StrokePoint& p : pipeline.strokePoints()) {
        EXPECT_EQ(p.pressure, 0.5);
        EXPECT_EQ(p.input.z, 0);  // read unchanged, then replaced by 0.5
    }
}

TEST(StrokePipeline, TwoPointMouseStrokeIsDensified) {
    StrokePipeline pipeline;
    pipeline.prepare({{0, 0}, {100, 0}}, exactOptions(1));
    EXPECT_EQ(xsOf(pipeline), (std::vector<double>{0, 25, 50, 75, 100}));
}

TEST(StrokePipeline, StreamlineLagsUnlessTheStrokeIsLast) {
    struct Case {
        std::string name;
        bool last;
        bool simulatePressure;
        double endX;
    };
    // t = 0.473: each point goes 47.3 % of the way from the previous point to its sample.
    const double second = 100 * 0.473;
    const double third = 200 + (second - 200) * 0.527;
    const Case cases[] = {
        {"last: ends on the sample", true, true, 200},
        {"not last: lags", false, true, third},
        // A pen stroke counts as complete, so a copy of the last sample closes more of the gap.
        {"complete pen stroke", false, false, 200 + (third - 200) * 0.527},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StrokeOptions options;
        options.size = 16;
        options.streamline = 0.62;
        options.last = c.last;
        options.simulatePressure = c.simulatePressure;
        StrokePipeline pipeline;
        pipeline.prepare({{0, 0}, {100, 0}, {200, 0}}, options);
        EXPECT_NEAR(pipeline.strokePoint(1).point.x, second, 1e-9);
        EXPECT_NEAR(pipeline.strokePoint(pipeline.pointCount() - 1).point.x, c.endX, 1e-9);
        EXPECT_EQ(pipeline.strokePoint(pipeline.pointCount() - 1).input.x, 200);
    }
}

TEST(StrokePipeline, NoPointsNearTheStartUntilTheStrokeIsSizeLong) {
    // After the first far sample the stroke wanders back near its start: the second to fourth
    // points are skipped while the length is below the size, but their lengths still count.
    StrokePipeline pipeline;
    pipeline.prepare({{0, 0}, {11, 0}, {0.5, 0}, {1, 0}, {2, 0}, {60, 0}}, exactOptions(32));
    EXPECT_EQ(xsOf(pipeline), (std::vector<double>{0, 2, 60}));  // the fifth sample is always kept
    EXPECT_EQ(pipeline.strokePoint(1).distance, 2);
    EXPECT_EQ(pipeline.strokePoint(1).runningLength, 14.5);
    EXPECT_EQ(pipeline.strokePoint(2).runningLength, 72.5);
}

TEST(StrokePipeline, EndPointsBunchedBeforeTheLastAreDropped) {
    StrokePipeline pipeline;
    pipeline.prepare({{0, 0}, {20, 0}, {40, 0}, {41, 0}, {42, 0}}, exactOptions(12));
    EXPECT_EQ(xsOf(pipeline), (std::vector<double>{0, 20, 42}));
}

TEST(StrokePipeline, RadiiFollowThinningAndTapers) {
    StrokePipeline pipeline;
    StrokeOptions constant = exactOptions(10);
    pipeline.prepare({{0, 0}, {20, 0}, {40, 0}, {60, 0}}, constant);
    pipeline.computeRadii(constant);
    for (const StrokePoint& p : pipeline.strokePoints()) EXPECT_EQ(p.radius, 5);

    // A pen stroke shorter than its size has one radius at its strongest pressure.
    StrokeOptions pen = exactOptions(16);
    pen.simulatePressure = false;
    pen.thinning = 0.6;
    pen.easing = [](double t) { return t * t; };
    pipeline.prepare({{0, 0, 0.9}, {1, 0, 0.3}}, pen);
    pipeline.computeRadii(pen);
    ASSERT_EQ(pipeline.pointCount(), 1);
    EXPECT_EQ(pipeline.strokePoint(0).pressure, 0.9);
    EXPECT_NEAR(pipeline.strokePoint(0).radius, 16 * std::pow(0.5 - 0.6 * (0.5 - 0.9), 2), 1e-12);

    // An infinite start taper runs over the size when the stroke is shorter.
    StrokeOptions tapered = exactOptions(100);
    tapered.start.taper = std::numeric_limits<double>::infinity();
    pipeline.prepare({{0, 0}, {36, 0}}, tapered);
    pipeline.computeRadii(tapered);
    ASSERT_EQ(pipeline.pointCount(), 2);
    EXPECT_EQ(pipeline.strokePoint(1).runningLength, 90);
    EXPECT_NEAR(pipeline.strokePoint(1).radius, 50 * 0.9 * (2 - 0.9), 1e-12);
    EXPECT_EQ(pipeline.strokePoint(0).radius, 0.01);  // the taper starts from nothing, kept above 0
}

TEST(StrokePipeline, SimulatedPressureThinsFastStrokes) {
    StrokeOptions options = exactOptions(10);
    options.thinning = 0.7;
    StrokePipeline slow;
    std::vector<Vec> slowSamples;
    for (int i = 0; i <= 60; ++i) slowSamples.push_back({i * 4.0, 0});
    slow.prepare(slowSamples, options);
    slow.computeRadii(options);
    StrokePipeline fast;
    fast.prepare({{0, 0}, {60, 0}, {120, 0}, {180, 0}, {240, 0}}, options);
    fast.computeRadii(options);
    EXPECT_GT(slow.strokePoint(slow.pointCount() - 2).radius,
              fast.strokePoint(fast.pointCount() - 2).radius);
}

TEST(SimplifyTrack, BridgesAtMostEightPoints) {
    std::vector<Vec> line;
    for (int i = 0; i < 20; ++i) line.push_back({i * 3.0, i * 1.0});
    const std::vector<Vec> simplified = simplifyTrack(line, 0.1);
    ASSERT_EQ(simplified.size(), 4u);
    EXPECT_EQ(simplified[0], line[0]);
    EXPECT_EQ(simplified[1], line[8]);
    EXPECT_EQ(simplified[2], line[16]);
    EXPECT_EQ(simplified[3], line[19]);

    // A corner stays; points within the tolerance of the chord go.
    const std::vector<Vec> bent{{0, 0}, {5, 0.01}, {10, 0}, {10, 10}};
    EXPECT_EQ(simplifyTrack(bent, 0.1), (std::vector<Vec>{{0, 0}, {10, 0}, {10, 10}}));

    EXPECT_EQ(simplifyTrack(bent, 0), bent);
    EXPECT_EQ(simplifyTrack({{0, 0}, {1, 1}}, 5), (std::vector<Vec>{{0, 0}, {1, 1}}));
}

TEST(OutlineTracks, LeftTrackLiesLeftOfTravel) {
    StrokeOptions options = exactOptions(4);
    StrokePipeline pipeline;
    pipeline.prepare({{0, 0}, {10, 0}, {20, 0}, {30, 0}}, options);
    pipeline.computeRadii(options);
    TrackSource source;
    source.load(pipeline);
    ASSERT_EQ(source.count, 4);
    EXPECT_TRUE(source.isCap[0]);
    EXPECT_FALSE(source.isCap[1]);
    EXPECT_TRUE(source.isCap[3]);

    const OutlineTracks tracks = outlineTracks(source, options, std::nullopt);
    ASSERT_FALSE(tracks.left.empty());
    ASSERT_FALSE(tracks.right.empty());
    for (const Vec& p : tracks.left) EXPECT_EQ(p.y, -2);  // above a stroke drawn left to right
    for (const Vec& p : tracks.right) EXPECT_EQ(p.y, 2);
    EXPECT_EQ(tracks.left.front().x, 0);
    EXPECT_EQ(tracks.left.back().x, 30);

    StrokeOptions noSize = options;
    noSize.size = 0;
    EXPECT_TRUE(outlineTracks(source, noSize, std::nullopt).left.empty());
    EXPECT_TRUE(outlineTracks(TrackSource{}, options, std::nullopt).right.empty());
}

TEST(OutlineTracks, HairpinGetsARoundedFan) {
    StrokeOptions options = exactOptions(4);
    options.smoothing = 0;
    StrokePipeline pipeline;
    pipeline.prepare({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {20, 1}, {10, 2}, {0, 3}}, options);
    pipeline.computeRadii(options);
    TrackSource source;
    source.load(pipeline);
    const OutlineTracks tracks = outlineTracks(source, options, std::nullopt);
    // The fan around the turning point reaches beyond it by about the radius.
    double farthest = 0;
    for (const Vec& p : tracks.left) farthest = std::max(farthest, p.x);
    EXPECT_GT(farthest, 31.5);
    EXPECT_LT(farthest, 32.01);
}

TEST(TrackSource, PartitionTakesInputPositionsAndCaps) {
    StrokeOptions options;
    options.size = 8;
    options.streamline = 0.5;
    options.last = false;
    StrokePipeline pipeline;
    pipeline.prepare({{0, 0}, {20, 0}, {40, 0}, {60, 0}, {80, 0}, {100, 0}}, options);
    ASSERT_GE(pipeline.pointCount(), 5);
    TrackSource source;
    source.loadPartition(pipeline, {.start = 1,
                                    .startUsesInput = true,
                                    .innerFirst = 2,
                                    .innerLast = 3,
                                    .end = 4,
                                    .endUsesInput = false,
                                    .innerEndIsCap = true});
    ASSERT_EQ(source.count, 4);
    EXPECT_EQ(source.x[0], pipeline.inputX()[1]);
    EXPECT_NE(source.x[0], pipeline.pointX()[1]);
    EXPECT_EQ(source.x[1], pipeline.pointX()[2]);
    EXPECT_EQ(source.x[3], pipeline.pointX()[4]);
    EXPECT_EQ(source.isCap, (std::vector<bool>{true, false, true, true}));

    source.loadPartition(pipeline, {.start = 0, .innerFirst = 1, .innerLast = 0, .end = 1});
    EXPECT_EQ(source.count, 2);
}

}  // namespace
}  // namespace annotation
