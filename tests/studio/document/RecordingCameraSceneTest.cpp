#include "studio/document/RecordingCameraScene.h"

#include <limits>

#include <gtest/gtest.h>

namespace {

namespace json = foundation::json;
using namespace studio;
using Look = RecordingCameraSceneLook;
using Span = RecordingCameraScene::Span;

RecordingCameraScene scene(double start, double end, Look look = Look::full) {
    RecordingCameraScene made;
    made.start = start;
    made.end = end;
    made.look = look;
    return made;
}

TEST(RecordingCameraSceneTest, StrengthRampsInAndOut) {
    const std::vector scenes{scene(2, 5)};
    const Span cut{0, 10};
    struct Case {
        double t;
        double strength;
    };
    for (const Case& c : {Case{2.0, 0}, Case{2.2, 0.5}, Case{2.4, 1}, Case{3.5, 1}, Case{4.6, 1}, Case{4.8, 0.5},
                          Case{5.0, 0}, Case{5.01, 0}, Case{std::numeric_limits<double>::quiet_NaN(), 0}}) {
        SCOPED_TRACE(c.t);
        EXPECT_NEAR(RecordingCameraScene::strongestScene(scenes, c.t, cut).amount, c.strength, 1e-9);
    }

    // Starting within 0.15 s of the cut's start it is on at once, and still falls at its end.
    const std::vector early{scene(0.1, 3.0)};
    EXPECT_EQ(RecordingCameraScene::strongestScene(early, 0.1, cut).amount, 1);
    EXPECT_NEAR(RecordingCameraScene::strongestScene(early, 2.8, cut).amount, 0.5, 1e-9);
    // Without a span it rises over min(0.4, 2.9 / 2).
    EXPECT_NEAR(RecordingCameraScene::strongestScene(early, 0.3, std::nullopt).amount, 0.5, 1e-9);

    // Short scenes: both ramps halve the length, one ramp takes it all.
    EXPECT_NEAR(RecordingCameraScene::strongestScene(std::vector{scene(3, 3.5)}, 3.125, cut).amount, 0.5, 1e-9);
    EXPECT_EQ(RecordingCameraScene::strongestScene(std::vector{scene(3, 3.5)}, 3.25, cut).amount, 1);
    EXPECT_NEAR(RecordingCameraScene::strongestScene(std::vector{scene(0, 0.2)}, 0.1, cut).amount, 0.5, 1e-9);
    // The whole cut: on everywhere; no length: never.
    EXPECT_EQ(RecordingCameraScene::strongestScene(std::vector{scene(0.1, 9.9)}, 9.9, cut).amount, 1);
    EXPECT_EQ(RecordingCameraScene::strongestScene(std::vector{scene(4, 4)}, 4, std::nullopt).amount, 0);
}

TEST(RecordingCameraSceneTest, FullAndFramedScenes) {
    const std::vector scenes{scene(0, 10, Look::side), scene(0, 10, Look::small), scene(2, 5, Look::full)};
    EXPECT_EQ(RecordingCameraScene::framedScene(scenes, 5, std::nullopt),
              (RecordingCameraScene::Strength{Look::side, 1}));  // equal strength: the first listed
    EXPECT_NEAR(RecordingCameraScene::fullCameraAmount(scenes, 2.2, std::nullopt), 0.5, 1e-9);
    EXPECT_EQ(RecordingCameraScene::framedScene(std::vector{scene(2, 5)}, 3, std::nullopt),
              (RecordingCameraScene::Strength{Look::full, 0}));
}

TEST(RecordingCameraSceneTest, StoredForm) {
    const auto read = json::decode<RecordingCameraScene>(
        R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","start":1,"end":2})", json::Coding::Session);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->look, Look::full);
    EXPECT_EQ(*json::encode(*read, json::Coding::History),
              R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","start":1,"end":2,"look":"full"})");
    for (const char* broken : {R"({"start":1,"end":2})", R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","end":2})"}) {
        EXPECT_FALSE(json::decode<RecordingCameraScene>(broken, json::Coding::Session)) << broken;
    }
    // A look this version doesn't know reads as the full one.
    const auto unknown = json::decode<RecordingCameraScene>(
        R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","start":1,"end":2,"look":"wide"})", json::Coding::Session);
    ASSERT_TRUE(unknown);
    EXPECT_EQ(*unknown, *read);
}

RecordingStudioLayout frame(QRectF bubble) {
    RecordingStudioLayout layout;
    layout.canvasSize = {1920, 1080};
    layout.cardRect = {100, 100, 1720, 880};
    layout.cardCornerRadius = 20;
    layout.bubbleRect = bubble;
    layout.bubbleCornerRadius = 10;
    return layout;
}

TEST(RecordingCameraSceneTest, BlendsTowardSideAndSmall) {
    const auto small = blendedTowardCameraScene(frame({1600, 800, 200, 200}), Look::small, 1);
    EXPECT_NEAR(small.bubbleRect.x(), 1612.2, 1e-9);
    EXPECT_NEAR(small.bubbleRect.y(), 772.2, 1e-9);
    EXPECT_NEAR(small.bubbleRect.width(), 259.2, 1e-9);
    EXPECT_NEAR(small.bubbleCornerRadius, 129.6, 1e-9);

    const auto side = blendedTowardCameraScene(frame({200, 800, 200, 200}), Look::side, 1);
    EXPECT_NEAR(side.bubbleRect.x(), 97.2, 1e-9);
    EXPECT_NEAR(side.bubbleRect.y(), 270, 1e-9);
    EXPECT_NEAR(side.bubbleRect.width(), 540, 1e-9);

    // No bubble: from the target's central fifth, toward the far corner.
    const auto grown = blendedTowardCameraScene(frame({}), Look::small, 0.5);
    EXPECT_NEAR(grown.bubbleRect.width(), 0.6 * 259.2, 1e-9);
    EXPECT_NEAR(grown.bubbleRect.center().x(), 1612.2 + 129.6, 1e-9);
    EXPECT_EQ(blendedTowardCameraScene(frame({}), Look::full, 1).bubbleRect, QRectF());
    EXPECT_EQ(blendedTowardCameraScene(frame({1, 1, 5, 5}), Look::side, 0.00005).bubbleRect, QRectF(1, 1, 5, 5));
}

TEST(RecordingCameraSceneTest, BlendsTowardFullCamera) {
    const auto layout = frame({1600, 800, 200, 200});
    EXPECT_EQ(blendedTowardFullCamera(layout, false, 0.00005).bubbleRect, layout.bubbleRect);
    const auto full = blendedTowardFullCamera(layout, false, 3);
    EXPECT_EQ(full.bubbleRect, layout.cardRect);
    EXPECT_EQ(full.bubbleCornerRadius, 20);
    EXPECT_EQ(blendedTowardFullCamera(layout, true, 1).bubbleRect, layout.cardRect.united(layout.bubbleRect));

    const auto fromMiddle = blendedTowardFullCamera(frame({}), false, 0.5);
    EXPECT_NEAR(fromMiddle.bubbleRect.width(), 0.6 * 1720, 1e-9);
    EXPECT_NEAR(fromMiddle.bubbleRect.height(), 0.6 * 880, 1e-9);
    EXPECT_EQ(fromMiddle.bubbleRect.center(), layout.cardRect.center());

    // Full first, then the small corner on top of it.
    const std::vector scenes{scene(0, 10, Look::full), scene(0, 10, Look::small)};
    auto both = blendedTowardFullCamera(layout, false, RecordingCameraScene::fullCameraAmount(scenes, 5, std::nullopt));
    const auto framed = RecordingCameraScene::framedScene(scenes, 5, std::nullopt);
    both = blendedTowardCameraScene(both, framed.look, framed.amount);
    EXPECT_NEAR(both.bubbleRect.width(), 259.2, 1e-9);
}

}  // namespace
