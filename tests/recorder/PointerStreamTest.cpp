#include "recorder/PointerStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace recorder {
namespace {

using Kind = PointerTravelSample::PointerTravelKind;
using Phase = PointerPressEvent::PressPhase;
using EventKind = PointerStreamEvent::Kind;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

PointerTravelSample move(double t, double x, double y, std::optional<std::string> art = {}) {
    return {t, x, y, Kind::move, std::move(art)};
}

PointerArtwork artwork(std::string id, std::string bytes = "png") {
    return {std::move(id), foundation::Data{bytes}, {1, 2}, {16, 16}};
}

PointerStream clean(const PointerCaptureFile& capture, double w = 1920, double h = 1080) {
    return PointerStream::make(capture, w, h, 1.0, 0.25);
}

TEST(PointerStream, TravelPositionsAndTimesAreRangeCheckedAndClamped) {
    struct Case {
        const char* name;
        PointerTravelSample sample;
        std::optional<PointerTravelSample> kept;
    };
    const Case cases[] = {
        {"just left of the frame clamps", move(1, -0.0005, 0.5), move(1, 0, 0.5)},
        {"too far left drops", move(1, -0.002, 0.5), std::nullopt},
        {"bottom edge slack clamps", move(1, 0.5, 1.001), move(1, 0.5, 1)},
        {"negative time becomes 0", move(-0.3, 0.5, 0.5), move(0, 0.5, 0.5)},
        {"NaN position drops", move(1, kNaN, 0.5), std::nullopt},
        {"infinite time drops", move(std::numeric_limits<double>::infinity(), 0.5, 0.5), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PointerCaptureFile capture;
        capture.travel = {c.sample};
        const auto stream = clean(capture);
        if (c.kept) {
            ASSERT_EQ(stream.sanitizedCapture.travel.size(), 1u);
            EXPECT_EQ(stream.sanitizedCapture.travel[0], *c.kept);
        } else {
            EXPECT_TRUE(stream.sanitizedCapture.travel.empty());
        }
    }
}

TEST(PointerStream, OrdersByTimeThenTravelPressReleaseThenCaptureOrder) {
    PointerCaptureFile capture;
    capture.travel = {move(0.1, 0.2, 0.2), move(-0.3, 0.1, 0.1), move(1.0, 0.3, 0.3),
                      {1.0, 0.4, 0.4, Kind::drag, std::nullopt}};
    capture.presses = {{1.0, 0.5, 0.5, 0, Phase::up, std::nullopt},
                       {1.0, 0.5, 0.5, -1, Phase::down, std::nullopt}};
    const auto stream = clean(capture);

    std::vector<std::pair<double, EventKind>> order;
    for (const auto& e : stream.samples) order.emplace_back(e.time, e.kind);
    const std::vector<std::pair<double, EventKind>> expected{
        {0.0, EventKind::travel}, {0.1, EventKind::travel}, {1.0, EventKind::travel},
        {1.0, EventKind::drag},   {1.0, EventKind::press},  {1.0, EventKind::release}};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(stream.samples[2].x, 0.3);  // equal times keep the file's order
    EXPECT_EQ(stream.samples[4].button, 0);  // button -1 becomes 0
    EXPECT_FALSE(stream.samples[0].button.has_value());
}

TEST(PointerStream, RemovesALeapThereAndBackButNotAcrossAKindChange) {
    PointerCaptureFile capture;
    capture.travel = {move(0, 0.1, 0.1), move(0.1, 0.9, 0.9), move(0.2, 0.11, 0.1)};
    EXPECT_EQ(clean(capture).sanitizedCapture.travel.size(), 2u);

    capture.travel[1].kind = Kind::drag;
    EXPECT_EQ(clean(capture).sanitizedCapture.travel.size(), 3u);
}

TEST(PointerStream, ZeroReferenceSizeMeasuresInAThousandSquare) {
    // At 1000 x 1000 a leap needs more than 339.4 px and a return within 35.4 px.
    PointerCaptureFile capture;
    capture.travel = {move(0, 0.1, 0.1), move(0.1, 0.5, 0.1), move(0.2, 0.13, 0.1)};
    EXPECT_EQ(clean(capture, 0, 0).sanitizedCapture.travel.size(), 2u);
    capture.travel[1].x = 0.43;  // 330 px out: not a leap
    EXPECT_EQ(clean(capture, 0, 0).sanitizedCapture.travel.size(), 3u);
}

TEST(PointerStream, ThinsRestingSamplesButKeepsTheLastAndAQuarterSecondGap) {
    PointerCaptureFile capture;
    capture.travel = {move(0, 0.5, 0.5), move(1.0 / 240, 0.5, 0.5), move(2.0 / 240, 0.5, 0.5)};
    auto travel = clean(capture).sanitizedCapture.travel;
    ASSERT_EQ(travel.size(), 2u);
    EXPECT_EQ(travel[1].time, 2.0 / 240);

    capture.travel = {move(0, 0.5, 0.5), move(0.25, 0.5, 0.5), move(0.26, 0.5, 0.5),
                      move(0.27, 0.5, 0.5)};
    travel = clean(capture).sanitizedCapture.travel;
    ASSERT_EQ(travel.size(), 3u);
    EXPECT_EQ(travel[1].time, 0.25);
    EXPECT_EQ(travel[2].time, 0.27);

    capture.travel = {move(0, 0.5, 0.5), move(0.001, 0.5, 0.5)};  // two samples: untouched
    EXPECT_EQ(clean(capture).sanitizedCapture.travel.size(), 2u);
}

TEST(PointerStream, ArtworkIdIsClaimedByItsFirstEntryEvenWhenUnusable) {
    PointerCaptureFile capture;
    capture.artwork = {artwork("a", ""), artwork("a"), artwork("b"), artwork("")};
    capture.travel = {move(0, 0.5, 0.5, "a"), move(1, 0.6, 0.6, "b"), move(2, 0.7, 0.7, "zzz")};
    capture.presses = {{0.5, 0.5, 0.5, 1, Phase::down, "a"}};
    const auto stream = clean(capture);
    ASSERT_EQ(stream.artwork.size(), 1u);
    EXPECT_EQ(stream.artwork[0].artworkID, "b");
    EXPECT_EQ(stream.sanitizedCapture.artwork, stream.artwork);
    const auto& travel = stream.sanitizedCapture.travel;
    ASSERT_EQ(travel.size(), 3u);
    EXPECT_EQ(travel[0].artworkID, std::nullopt);
    EXPECT_EQ(travel[1].artworkID, "b");
    EXPECT_EQ(travel[2].artworkID, std::nullopt);
    EXPECT_EQ(stream.sanitizedCapture.presses[0].artworkID, std::nullopt);
}

TEST(PointerStream, CleansKeystrokesAndKeyPresses) {
    PointerCaptureFile capture;
    capture.keystrokes = {{2, {"Ctrl", "", "Shift"}, "K"}, {1, {}, ""}, {-1, {}, "⏎"}};
    capture.keyPresses = std::vector<double>{2.0, kNaN, -1.0};
    auto sanitized = clean(capture).sanitizedCapture;
    ASSERT_EQ(sanitized.keystrokes.size(), 2u);
    EXPECT_EQ(sanitized.keystrokes[0], (RecordingKeystrokeEvent{0, {}, "⏎"}));
    EXPECT_EQ(sanitized.keystrokes[1], (RecordingKeystrokeEvent{2, {"Ctrl", "Shift"}, "K"}));
    EXPECT_EQ(sanitized.keyPresses, (std::vector<double>{0.0, 2.0}));
    EXPECT_TRUE(sanitized.isSanitized);

    capture.keyPresses.reset();
    EXPECT_FALSE(clean(capture).sanitizedCapture.keyPresses.has_value());
}

TEST(PointerStream, TrustsASanitizedCaptureButLeavesNonFiniteEventsOut) {
    PointerCaptureFile capture;
    capture.formatVersion = 7;
    capture.isSanitized = true;
    capture.artwork = {artwork("a", "")};  // would fail the checks
    capture.travel = {move(0, 1.5, -0.5, "a"), move(0.001, 0.5, 0.5), move(0.002, kNaN, 0.5)};
    const auto stream = clean(capture);
    EXPECT_EQ(stream.sanitizedCapture.formatVersion, 7);
    ASSERT_EQ(stream.sanitizedCapture.travel.size(), 3u);  // NaN kept in the file, not replayed
    EXPECT_EQ(stream.sanitizedCapture.travel[0], capture.travel[0]);
    EXPECT_EQ(stream.artwork, capture.artwork);
    ASSERT_EQ(stream.samples.size(), 2u);
    EXPECT_EQ(stream.samples[0].x, 1.5);
}

TEST(PointerStream, EmptyCaptureGivesEmptyStream) {
    const auto stream = clean(PointerCaptureFile{});
    EXPECT_TRUE(stream.samples.empty());
    EXPECT_TRUE(stream.artwork.empty());
    EXPECT_EQ(stream.sanitizedCapture.formatVersion, 1);
    EXPECT_TRUE(stream.sanitizedCapture.isSanitized);
}

}  // namespace
}  // namespace recorder
