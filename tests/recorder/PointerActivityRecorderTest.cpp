#include "recorder/PointerActivityRecorder.h"

#include <gtest/gtest.h>

#include "platform/fake/FakeCursorSource.h"
#include "platform/fake/FakeInputMonitor.h"

namespace recorder {
namespace {

using platform::PointerActivity;
using Kind = PointerTravelSample::PointerTravelKind;
using Phase = PointerPressEvent::PressPhase;

// A 1000 x 500 point area at (100, 100) recorded into a 2000 x 1000 pixel movie.
const RecordingInputMapping kMapping{QRectF(100, 100, 1000, 500), 2000, 1000};

class PointerActivityRecorderTest : public ::testing::Test {
protected:
    PointerActivityRecorderTest() {
        cursor.cursor = platform::FakeCursorSource::solidCursor(7, qRgb(0, 0, 0));
        cursor.location = QPointF(600, 350);
    }

    double now() const { return clock.uptime(); }

    void start(bool dynamic = false) {
        recorder.start(kMapping, dynamic);
        videoStart = now();
    }
    void move(QPointF at, double delay = 0.02) {
        clock.advance(delay);
        cursor.location = at;
        input.pointer({PointerActivity::Kind::moved, now(), at});
    }
    void button(PointerActivity::Kind kind, double uptime, QPointF at,
                platform::PointerButton which = platform::PointerButton::primary, int number = 0) {
        input.pointer({kind, uptime, at, which, number});
    }
    PointerCaptureFile finish(double duration = 100) {
        recorder.stop();
        return recorder.captureFile(videoStart, duration);
    }

    foundation::FakeClock clock;
    platform::FakeInputMonitor input;
    platform::FakeCursorSource cursor;
    PointerActivityRecorder recorder{input, cursor, clock, clock};
    double videoStart = 0;
};

TEST_F(PointerActivityRecorderTest, MapsTravelIntoTheFrameWithTheActiveCursor) {
    start();
    EXPECT_EQ(input.activityWatches(), 1);
    move(QPointF(350, 225), 0.5);
    move(QPointF(1100, 600), 0.5);
    const auto file = finish();
    EXPECT_EQ(input.activityWatches(), 0);
    // The first sample notes the cursor showing at the start, where the pointer rests.
    ASSERT_EQ(file.travel.size(), 3u);
    EXPECT_EQ(file.travel[0], (PointerTravelSample{0, 0.5, 0.5, Kind::move, "artwork-1"}));
    EXPECT_NEAR(file.travel[1].time, 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(file.travel[1].x, 0.25);
    EXPECT_DOUBLE_EQ(file.travel[1].y, 0.25);
    EXPECT_DOUBLE_EQ(file.travel[2].x, 1.0);
    ASSERT_EQ(file.artwork.size(), 1u);
    EXPECT_EQ(file.artwork[0].anchorPoint, (PointerArtwork::Point{1, 1}));
    EXPECT_EQ(file.artwork[0].referenceSize, (PointerArtwork::Size{16, 16}));
    EXPECT_TRUE(file.isSanitized);
}

TEST_F(PointerActivityRecorderTest, MergesARepeatedPressButKeepsRealOnes) {
    start();
    const QPointF at(600, 350);
    const double t = now() + 1;
    button(PointerActivity::Kind::buttonDown, t, at);
    button(PointerActivity::Kind::buttonDown, t + 0.04, at + QPointF(0.5, 0));  // the same press
    button(PointerActivity::Kind::buttonUp, t + 0.045, at);                    // up after down
    button(PointerActivity::Kind::buttonDown, t + 0.1, at);
    button(PointerActivity::Kind::buttonDown, t + 0.16, at);  // 0.06 s later: a new press
    const auto file = finish();
    std::vector<std::pair<double, Phase>> presses;
    for (const auto& p : file.presses) presses.emplace_back(p.time, p.phase);
    ASSERT_EQ(presses.size(), 4u);
    EXPECT_EQ(presses[0].second, Phase::down);
    EXPECT_EQ(presses[1].second, Phase::up);
    EXPECT_NEAR(presses[3].first - presses[2].first, 0.06, 1e-9);
}

TEST_F(PointerActivityRecorderTest, MarksPressesOnTheProgramsOwnWindows) {
    start();
    const double t = now() + 1;
    PointerActivity onPill{PointerActivity::Kind::buttonDown, t, QPointF(600, 110)};
    onPill.onOwnWindow = true;
    input.pointer(onPill);
    onPill.kind = PointerActivity::Kind::buttonUp;
    onPill.uptime = t + 0.1;
    input.pointer(onPill);
    button(PointerActivity::Kind::buttonDown, t + 1, QPointF(600, 350));
    const auto file = finish();
    ASSERT_EQ(file.presses.size(), 3u);
    EXPECT_EQ(file.presses[0].onOwnWindow, true);
    EXPECT_EQ(file.presses[1].onOwnWindow, true);
    EXPECT_EQ(file.presses[2].onOwnWindow, std::nullopt);
}

TEST_F(PointerActivityRecorderTest, NumbersOtherButtonsFromTwo) {
    start();
    const struct {
        platform::PointerButton which;
        int number;
        std::int64_t recorded;
    } cases[] = {{platform::PointerButton::primary, 0, 0},
                 {platform::PointerButton::secondary, 0, 1},
                 {platform::PointerButton::other, 0, 2},
                 {platform::PointerButton::other, 1, 2},
                 {platform::PointerButton::other, 2, 2},
                 {platform::PointerButton::other, 4, 4}};
    double t = now() + 1;
    for (const auto& c : cases) {
        button(PointerActivity::Kind::buttonDown, t, QPointF(600, 350), c.which, c.number);
        t += 0.1;
    }
    const auto file = finish();
    ASSERT_EQ(file.presses.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(file.presses[i].button, cases[i].recorded) << i;
    }
}

TEST_F(PointerActivityRecorderTest, RestingPointerLeavesAboutOneSampleASecondFromFrames) {
    start();
    for (int frame = 0; frame <= 180; ++frame) {  // 3 s at 60 frames a second
        recorder.noteVideoFrame({now()});
        clock.advance(1.0 / 60);
    }
    const auto file = finish();
    EXPECT_GE(file.travel.size(), 3u);
    EXPECT_LE(file.travel.size(), 4u);
    EXPECT_DOUBLE_EQ(file.travel.front().time, 0);
}

TEST_F(PointerActivityRecorderTest, CursorChangesAreSampledAndEarlierImagesKeepTheirIds) {
    start();
    move(QPointF(600, 350), 0.2);
    clock.advance(0.2);
    cursor.cursor = platform::FakeCursorSource::solidCursor(8, qRgb(255, 0, 0));
    clock.advance(0.05);  // the 30 Hz poll sees it while the pointer rests
    cursor.cursor = platform::FakeCursorSource::solidCursor(9, qRgb(0, 0, 0));  // new serial, old image
    clock.advance(0.05);
    const auto file = finish();
    ASSERT_EQ(file.artwork.size(), 2u);
    std::vector<std::optional<std::string>> ids;
    for (const auto& s : file.travel) ids.push_back(s.artworkID);
    const std::vector<std::optional<std::string>> expected{"artwork-1", "artwork-2", "artwork-1"};
    EXPECT_EQ(ids, expected);
}

TEST_F(PointerActivityRecorderTest, FallsBackToTheThemeArrowAndThenToADrawnOne) {
    cursor.cursor.reset();
    start();
    move(QPointF(600, 350), 0.1);
    cursor.arrow.reset();
    clock.advance(0.1);  // the arrow stays active while it is the active one
    auto file = finish();
    ASSERT_EQ(file.artwork.size(), 1u);
    EXPECT_EQ(file.travel.back().artworkID, "artwork-1");

    start();  // no cursor and no theme: the drawn arrow, tip at its hot spot
    move(QPointF(700, 350), 0.1);
    file = finish();
    ASSERT_EQ(file.artwork.size(), 1u);
    EXPECT_EQ(file.artwork[0].anchorPoint, (PointerArtwork::Point{1, 1}));
    EXPECT_EQ(file.travel.back().artworkID, "artwork-1");
}

TEST_F(PointerActivityRecorderTest, DefaultArtworkIsTheThemeArrowOrADrawnOne) {
    const auto themed = defaultPointerArtwork(cursor);
    ASSERT_TRUE(themed.has_value());
    EXPECT_EQ(themed->artworkID, "pointer-default");
    EXPECT_EQ(themed->referenceSize, (PointerArtwork::Size{16, 16}));
    cursor.arrow.reset();
    const auto drawn = defaultPointerArtwork(cursor);
    ASSERT_TRUE(drawn.has_value());
    EXPECT_NE(drawn->imageData, themed->imageData);
    EXPECT_EQ(drawn->anchorPoint, (PointerArtwork::Point{1, 1}));
}

TEST_F(PointerActivityRecorderTest, PausesAreCutOutIncludingOneStillOpen) {
    start();
    move(QPointF(200, 200), 1.0);  // t = 1
    recorder.pause();
    move(QPointF(300, 200), 1.0);  // not recorded
    clock.advance(1.0);
    recorder.resume();              // 2 s paused
    move(QPointF(400, 200), 1.0);  // t = 4 - 2 = 2
    recorder.pause();
    clock.advance(5);
    const auto file = finish();
    ASSERT_EQ(file.travel.size(), 3u);
    EXPECT_NEAR(file.travel[1].time, 1, 1e-9);
    EXPECT_NEAR(file.travel[2].time, 2, 1e-9);
    EXPECT_DOUBLE_EQ(file.travel[2].x, 0.3);
}

TEST_F(PointerActivityRecorderTest, KeepsOnlyEventsInsideTheMovie) {
    start();
    const QPointF at(600, 350);
    const double base = now();
    const double duration = 10;
    button(PointerActivity::Kind::buttonDown, base - 0.01, at);
    button(PointerActivity::Kind::buttonDown, base + 5, at);
    button(PointerActivity::Kind::buttonDown, base + duration + 0.4, at);
    button(PointerActivity::Kind::buttonDown, base + duration + 0.6, at);
    const auto file = finish(duration);
    ASSERT_EQ(file.presses.size(), 2u);
    EXPECT_NEAR(file.presses[0].time, 5, 1e-9);
    EXPECT_DOUBLE_EQ(file.presses[1].time, duration);
}

TEST_F(PointerActivityRecorderTest, WithoutAMappingTheFileIsEmpty) {
    move(QPointF(200, 200));
    const auto file = recorder.captureFile(now(), 10);
    EXPECT_EQ(file, PointerCaptureFile{});
}

TEST_F(PointerActivityRecorderTest, WindowRecordingsFollowTheFrameGeometry) {
    start(true);
    // The window shows at (500, 300), 400 x 200 points, drawn into the frame at (100, 50)
    // with 2 pixels a point: the frame is 1000 x 500 points.
    recorder.noteVideoFrame({now(), QRectF(500, 300, 400, 200), QRectF(100, 50, 400, 200), 2.0});
    const double t = now() + 0.5;
    button(PointerActivity::Kind::buttonDown, t, QPointF(700, 400));  // the window's centre
    const auto file = finish();
    ASSERT_EQ(file.presses.size(), 1u);
    EXPECT_DOUBLE_EQ(file.presses[0].x, 300.0 / 1000);
    EXPECT_DOUBLE_EQ(file.presses[0].y, 150.0 / 500);
}

TEST_F(PointerActivityRecorderTest, WithoutActivityInputTheSamplerGivesTravel) {
    input.failNextStartWith(platform::InputMonitorError::Unsupported);
    start();
    EXPECT_TRUE(recorder.isUsingFallbackSampler());
    cursor.location = QPointF(350, 225);
    clock.advance(0.1);
    cursor.location = QPointF(600, 350);
    clock.advance(0.1);
    const auto file = finish();
    EXPECT_FALSE(recorder.isUsingFallbackSampler());
    ASSERT_GE(file.travel.size(), 2u);
    EXPECT_DOUBLE_EQ(file.travel.back().x, 0.5);
    EXPECT_EQ(clock.pendingCount(), 0);  // nothing keeps polling after stop
}

// Without the activity watch the sampler reads the buttons with the place: a button going down
// and up is a press and a release where the pointer is, the travel between them a drag. A
// button held when the recording starts, or pressed during a pause, gives only its release.
TEST_F(PointerActivityRecorderTest, WithoutActivityInputTheSamplerGivesPressesFromTheButtons) {
    input.failNextStartWith(platform::InputMonitorError::Unsupported);
    cursor.buttons = platform::kPointerButtonMiddle;
    start();
    cursor.buttons = 0;  // the held middle button is let go
    clock.advance(0.1);
    cursor.buttons = platform::kPointerButtonPrimary;
    clock.advance(0.1);
    cursor.location = QPointF(350, 225);
    clock.advance(0.1);
    cursor.buttons = 0;
    clock.advance(0.1);
    recorder.pause();
    cursor.buttons = platform::kPointerButtonSecondary;
    clock.advance(0.1);
    recorder.resume();
    cursor.buttons = 0;
    clock.advance(0.1);
    const auto file = finish();
    ASSERT_EQ(file.presses.size(), 4u) << "a middle release, the primary down and up, the secondary release";
    EXPECT_EQ(file.presses[0].phase, Phase::up);
    EXPECT_EQ(file.presses[0].button, 2);
    EXPECT_EQ(file.presses[1].phase, Phase::down);
    EXPECT_EQ(file.presses[1].button, 0);
    EXPECT_DOUBLE_EQ(file.presses[1].x, 0.5);
    EXPECT_EQ(file.presses[2].phase, Phase::up);
    EXPECT_EQ(file.presses[2].button, 0);
    EXPECT_DOUBLE_EQ(file.presses[2].x, 0.25);
    EXPECT_EQ(file.presses[3].phase, Phase::up);
    EXPECT_EQ(file.presses[3].button, 1);
    EXPECT_TRUE(std::ranges::any_of(file.travel, [](const PointerTravelSample& s) { return s.kind == Kind::drag; }));
}

}  // namespace
}  // namespace recorder
