#include "studio/document/RecordingPieceLook.h"

#include <limits>

#include <gtest/gtest.h>

namespace {

namespace json = foundation::json;
using namespace studio;

// Three 2 s clips, the second with its own look.
struct Fixture {
    RecordingClipTimeline timeline{{RecordingClipSegment::make(0, 2), RecordingClipSegment::make(2, 4),
                                    RecordingClipSegment::make(4, 6)}};
    RecordingStudioStyle base;
    RecordingPieceLook look;

    Fixture() {
        look.padding = 0.16;
        look.background = AnnotationBackgroundStyle{StoredColor{"r", "Red", 1, 0, 0, 1}};
        look.backgroundBlur = 0.5;
    }
    std::optional<StudioLookTrack> track() const {
        return StudioLookTrack::make(base, {{timeline.segments[1].id, look}}, timeline);
    }
};

TEST(RecordingPieceLookTest, NoTrackWithoutLooks) {
    const Fixture f;
    EXPECT_FALSE(StudioLookTrack::make(f.base, {}, f.timeline));
    EXPECT_FALSE(StudioLookTrack::make(f.base, {{foundation::Uuid::make(), RecordingPieceLook{}}}, f.timeline));
    EXPECT_FALSE(StudioLookTrack::make(f.base, {{foundation::Uuid::make(), f.look}}, RecordingClipTimeline{}));
    // A look of a clip no longer in the cut still makes a track; it just applies nowhere.
    const auto orphan = StudioLookTrack::make(f.base, {{foundation::Uuid::make(), f.look}}, f.timeline);
    ASSERT_TRUE(orphan);
    EXPECT_EQ(orphan->moment(2.1), StudioLookMoment::still(f.base));

    RecordingPieceLook cameraOnly;
    cameraOnly.camera = RecordingCameraBubbleSettings{};
    EXPECT_FALSE(cameraOnly.hasOverrides());
    EXPECT_TRUE(StudioLookTrack::make(f.base, {{f.timeline.segments[0].id, cameraOnly}}, f.timeline));
}

TEST(RecordingPieceLookTest, MomentsEaseOverHalfASecond) {
    const Fixture f;
    const auto track = f.track();
    ASSERT_TRUE(track);
    ASSERT_EQ(track->entries.size(), 3u);
    EXPECT_EQ(track->entries[1].editorStart, 2);
    EXPECT_EQ(track->entries[1].style, f.look.applying(f.base));
    EXPECT_EQ(track->entries[2].style, f.base);

    const auto atStart = track->moment(2);
    EXPECT_DOUBLE_EQ(atStart.style.padding, f.base.padding);
    EXPECT_EQ(atStart.backgroundMix, 0);
    EXPECT_EQ(atStart.fadingBackground, f.base.background);
    EXPECT_EQ(atStart.style.background, f.look.background);
    EXPECT_EQ(atStart.style.backgroundBlur, 0.5);  // jumps; the fading backdrop keeps the old blur
    EXPECT_EQ(atStart.fadingBackgroundBlur, 0);

    const auto quarter = track->moment(2.25);
    EXPECT_DOUBLE_EQ(quarter.backgroundMix, 0.5);
    EXPECT_DOUBLE_EQ(quarter.style.padding, (f.base.padding + 0.16) / 2);
    EXPECT_FALSE(quarter.cameraFrom);

    EXPECT_EQ(track->moment(2.5), StudioLookMoment::still(f.look.applying(f.base)));  // not strictly less
    EXPECT_DOUBLE_EQ(track->moment(4.25).backgroundMix, 0.5);                          // easing back
    EXPECT_EQ(track->moment(0.1), StudioLookMoment::still(f.base));                   // the first clip never eases
    EXPECT_EQ(track->moment(std::numeric_limits<double>::quiet_NaN()), StudioLookMoment::still(f.base));
    EXPECT_EQ(track->moment(-4), StudioLookMoment::still(f.base));
}

TEST(RecordingPieceLookTest, CameraEasesOrCrossFades) {
    Fixture f;
    f.look = {};
    f.look.camera = f.base.camera;
    f.look.camera->center = {0.1, 0.1};
    const auto moved = f.track()->moment(2.25);
    EXPECT_FALSE(moved.cameraFrom);
    EXPECT_DOUBLE_EQ(moved.style.camera.center.x, (0.86 + 0.1) / 2);
    EXPECT_DOUBLE_EQ(moved.cameraMix, 0.5);
    EXPECT_EQ(moved.backgroundMix, 1);

    f.look.camera->layout = RecordingCameraLayout::split;
    const auto switched = f.track()->moment(2.25);
    ASSERT_TRUE(switched.cameraFrom);
    EXPECT_EQ(switched.cameraFrom->camera, f.base.camera);
    EXPECT_EQ(switched.style.camera, *f.look.camera);
    EXPECT_DOUBLE_EQ(switched.cameraMix, 0.5);

    // Equal neighbours never ease.
    Fixture same;
    const auto track = StudioLookTrack::make(
        same.base, {{same.timeline.segments[0].id, same.look}, {same.timeline.segments[1].id, same.look}}, same.timeline);
    EXPECT_EQ(track->moment(2.1), StudioLookMoment::still(same.look.applying(same.base)));
}

TEST(RecordingPieceLookTest, EntryLengthsFollowTheClips) {
    Fixture f;
    f.timeline.segments[0].speed = 0.1;    // counts as 0.25
    f.timeline.segments[1].sourceEnd = 1;  // ends before it starts
    const auto track = f.track();
    EXPECT_EQ(track->entries[0].editorEnd, 8);
    EXPECT_EQ(track->entries[1].editorStart, track->entries[1].editorEnd);
}

TEST(RecordingPieceLookTest, StoredForm) {
    const auto id = foundation::Uuid::make();
    const std::string text = R"({"pieceID":")" + id.toString() +
                             R"(","padding":0.9,"cornerRadius":-3,"shadow":2,"backgroundBlur":-1,"camera":)"
                             R"({"background":{"none":{}},"padding":0,"cornerRadius":0,"shadow":0,"cameraIsVisible":true,)"
                             R"("cameraCenterX":0.2,"cameraCenterY":0.3,"cameraSize":0.25,"cameraRoundness":1,"cameraSplitShare":0.9}})";
    const auto stored = json::decode<StoredPieceLook>(text, json::Coding::Session);
    ASSERT_TRUE(stored) << stored.error().description;
    const auto look = pieceLookFromStored(*stored, {});
    EXPECT_EQ(look.padding, 0.475);
    EXPECT_EQ(look.cornerRadius, 0.0);
    EXPECT_EQ(look.shadow, 1.0);
    EXPECT_EQ(look.backgroundBlur, 0.0);
    ASSERT_TRUE(look.camera);
    EXPECT_EQ(look.camera->center, (UnitPoint{0.2, 0.3}));
    EXPECT_EQ(look.camera->splitShare, 0.65);

    const auto bare = json::decode<StoredPieceLook>(R"({"pieceID":")" + id.toString() + R"("})", json::Coding::Session);
    EXPECT_TRUE(pieceLookFromStored(*bare, {}).isEmpty());
    EXPECT_FALSE(json::decode<StoredPieceLook>(R"({"padding":0.1})", json::Coding::Session));
    const auto unreadShadow =
        json::decode<StoredPieceLook>(R"({"pieceID":")" + id.toString() + R"(","shadow":"dark"})", json::Coding::Session);
    ASSERT_TRUE(unreadShadow);
    EXPECT_EQ(*unreadShadow, *bare);

    // Written without clamping, the camera inside a default look, absent keys left out.
    RecordingPieceLook written;
    written.padding = 0.9;
    written.camera = RecordingCameraBubbleSettings{};
    written.camera->mirrored = true;
    const auto again = StoredPieceLook::make(id, written);
    EXPECT_EQ(again.padding, 0.9);
    EXPECT_EQ(again.camera, StoredRecordingStudioStyle::fromStyle(RecordingStudioStyle::make({}, *written.camera)));
    const auto bytes = *json::encode(again, json::Coding::History);
    EXPECT_TRUE(bytes.starts_with(R"({"pieceID":")" + id.toString() + R"(","padding":0.9,"camera":{)")) << bytes;
    EXPECT_EQ(*json::decode<StoredPieceLook>(bytes, json::Coding::History), again);
}

TEST(RecordingPieceLookTest, InterpolatedLayouts) {
    RecordingStudioLayout from;
    from.canvasSize = {100, 100};
    from.cardRect = {0, 0, 100, 100};
    from.bubbleRect = {60, 60, 20, 20};
    from.turnArea = QRectF(1, 1, 1, 1);
    RecordingStudioLayout to;
    to.canvasSize = {200, 200};
    to.cardRect = {10, 10, 80, 80};

    const auto back = interpolated(from, to, -1);
    EXPECT_EQ(back.cardRect, from.cardRect);
    EXPECT_EQ(back.bubbleRect, from.bubbleRect);
    EXPECT_EQ(back.turnArea, from.turnArea);
    EXPECT_EQ(back.canvasSize, to.canvasSize);

    const auto half = interpolated(from, to, 0.5);
    EXPECT_FALSE(half.turnArea);
    EXPECT_EQ(half.cardRect, QRectF(5, 5, 90, 90));
    EXPECT_EQ(half.bubbleRect, QRectF(65, 65, 10, 10));  // shrinking toward its own centre
    const auto growing = interpolated(to, from, 0.5);
    EXPECT_EQ(growing.bubbleRect, QRectF(65, 65, 10, 10));
}

}  // namespace
