// The preview camera's frame pump: its rates, one frame in flight, dropped frames while it
// works, a failed frame keeping the picture, and a changed look or size done again while paused.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <semaphore>

#include "platform/fake/FakeMainThreadPoster.h"
#include "studio/view/StudioCutoutCameraPump.h"
#include "support/QtTestApplication.h"

namespace studio::testing {
namespace {

using namespace std::chrono;
using Blur = RecordingCameraBackgroundBlur;

// Answers each frame with a picture of the frame's own colour, or nothing while `fails` is set;
// with `holds`, each frame waits for the test's release before it is answered.
class FakeSegmenter final : public CutoutCameraProcessor {
public:
    std::optional<CutoutCameraFrame> process(const QImage& frame, std::optional<Blur> blur) override {
        {
            std::lock_guard lock(m_mutex);
            calls.push_back({frame.pixelColor(0, 0), blur, frame.size()});
        }
        started.fetch_add(1);
        if (holds) gate.acquire();
        if (fails) return std::nullopt;
        return CutoutCameraFrame{frame.copy()};
    }
    struct Call {
        QColor color;
        std::optional<Blur> blur;
        QSize size;
    };
    std::vector<Call> callList() {
        std::lock_guard lock(m_mutex);
        return calls;
    }

    std::atomic<bool> fails = false;
    std::atomic<bool> holds = false;
    std::atomic<int> started = 0;
    std::counting_semaphore<64> gate{0};

private:
    std::mutex m_mutex;
    std::vector<Call> calls;
};

std::shared_ptr<const QImage> frameOf(QColor color, QSize size = QSize(64, 36)) {
    auto image = std::make_shared<QImage>(size, QImage::Format_ARGB32_Premultiplied);
    image->fill(color);
    return image;
}

class CutoutCameraPumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::ensureApplication();
        pump.setFrameSource([this] { return frame; });
    }
    // Runs the work handed off and brings its result back to the "main thread".
    void finishWork() {
        ASSERT_TRUE(testing_support::processEventsUntil([&] {
            poster.drain();
            return !pump.isWorking();
        }));
    }
    QColor shownColor() const { return pump.picture() ? pump.picture()->picture.pixelColor(0, 0) : QColor(); }

    platform::FakeMainThreadPoster poster;
    std::shared_ptr<FakeSegmenter> segmenter = std::make_shared<FakeSegmenter>();
    std::shared_ptr<const QImage> frame;
    StudioCutoutCameraPump pump{segmenter, poster};
};

TEST(FrameTickScheduleTest, TicksAtTheRateAndSkipsWhatALateTickMissed) {
    struct Case {
        const char* name;
        double rate;
        int ticksInASecond;
    };
    for (const Case& c : {Case{"cut-out", 24, 24}, Case{"blur", 30, 30}}) {
        FrameTickSchedule schedule(ceil<nanoseconds>(duration<double>(1.0 / c.rate)));
        const auto start = FrameTickSchedule::Clock::time_point{};
        auto now = start;
        int ticks = 0;
        while (now - start < seconds(1)) {
            ++ticks;
            now += schedule.delayAfterTick(now);
        }
        EXPECT_EQ(ticks, c.ticksInASecond) << c.name;
    }
    // A tick that comes 2.5 periods late is followed by the next moment on the grid, not a burst.
    FrameTickSchedule schedule(milliseconds(40));
    const auto start = FrameTickSchedule::Clock::time_point{};
    EXPECT_EQ(schedule.delayAfterTick(start), milliseconds(40));
    EXPECT_EQ(schedule.delayAfterTick(start + milliseconds(140)), milliseconds(20));
}

TEST_F(CutoutCameraPumpTest, PumpsAtTheEffectsRateAndRestartsOnlyWhenTheModeChanges) {
    pump.setRunning(true);
    EXPECT_EQ(pump.period(), ceil<nanoseconds>(duration<double>(1.0 / 24)));
    const int starts = pump.timerStarts();
    pump.setEffect(Blur::light);
    EXPECT_EQ(pump.period(), ceil<nanoseconds>(duration<double>(1.0 / 30)));
    EXPECT_EQ(pump.timerStarts(), starts + 1);
    pump.setEffect(Blur::strong);  // between strengths the timer keeps running
    pump.setEffect(Blur::strong);
    EXPECT_EQ(pump.timerStarts(), starts + 1);
    pump.setEffect(std::nullopt);
    EXPECT_EQ(pump.timerStarts(), starts + 2);
    pump.setRunning(false);
    EXPECT_FALSE(pump.isRunning());
}

TEST_F(CutoutCameraPumpTest, HoldsOneFrameInFlightAndDropsTheFramesThatArriveMeanwhile) {
    segmenter->holds = true;
    frame = frameOf(Qt::red);
    pump.pump();
    EXPECT_TRUE(pump.isWorking());
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return segmenter->started == 1; }));
    for (QColor c : {QColor(Qt::green), QColor(Qt::blue), QColor(Qt::yellow)}) {
        frame = frameOf(c);
        pump.pump();
    }
    EXPECT_EQ(segmenter->started, 1);
    segmenter->holds = false;
    segmenter->gate.release();
    finishWork();
    EXPECT_EQ(shownColor(), QColor(Qt::red));

    pump.pump();  // the newest frame only; the ones between were never queued
    finishWork();
    const auto calls = segmenter->callList();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].color, QColor(Qt::yellow));
    EXPECT_EQ(shownColor(), QColor(Qt::yellow));
    pump.pump();  // the same frame again: nothing new, nothing stale
    EXPECT_FALSE(pump.isWorking());
}

TEST_F(CutoutCameraPumpTest, AFailedFrameKeepsThePreviousPicture) {
    frame = frameOf(Qt::red);
    pump.pump();
    finishWork();
    segmenter->fails = true;
    frame = frameOf(Qt::green);
    pump.pump();
    finishWork();
    EXPECT_EQ(shownColor(), QColor(Qt::red));
    segmenter->fails = false;
    frame = frameOf(Qt::blue);
    pump.pump();
    finishWork();
    EXPECT_EQ(shownColor(), QColor(Qt::blue));
}

TEST_F(CutoutCameraPumpTest, AChangedLookWhilePausedProcessesTheLastFrameAgain) {
    frame = frameOf(Qt::red);
    pump.pump();
    finishWork();
    EXPECT_FALSE(pump.picture()->blur.has_value());
    // Paused: the same frame stays; a new effect makes it stale, once.
    pump.setEffect(Blur::strong);
    pump.pump();
    finishWork();
    pump.pump();
    EXPECT_FALSE(pump.isWorking());
    // The camera gives no frame at all: the kept one is done again for the next change.
    frame.reset();
    pump.setEffect(Blur::light);
    pump.pump();
    finishWork();
    const auto calls = segmenter->callList();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].blur, Blur::strong);
    EXPECT_EQ(calls[2].blur, Blur::light);
    EXPECT_EQ(calls[2].color, QColor(Qt::red));
    EXPECT_EQ(pump.picture()->blur, Blur::light);
}

// A paused preview drawn at another size gets its picture made again for that size; the same
// size again makes nothing new.
TEST_F(CutoutCameraPumpTest, ScalesFramesDownToCoverTheDrawnSizeAndFollowsANewSize) {
    frame = frameOf(Qt::red, QSize(1280, 720));
    pump.setTargetSize(QSize(200, 300));
    pump.pump();
    finishWork();
    pump.setTargetSize(QSize(200, 300));
    pump.pump();
    pump.setTargetSize(QSize(400, 600));
    pump.pump();
    finishWork();
    const auto calls = segmenter->callList();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].size, QSize(534, 300));
    EXPECT_EQ(calls[1].size, QSize(1067, 600));
}

TEST_F(CutoutCameraPumpTest, MakesThePersonsLayerWhereThePreviewPlacedIt) {
    const render::StudioPopOutPlacement placement{.bubble = QRectF(200, 100, 80, 80),
                                                  .popOutRect = QRectF(180, 60, 120, 67.5),
                                                  .canvas = QSizeF(480, 270)};
    frame = frameOf(Qt::red);
    pump.pump();
    finishWork();
    EXPECT_FALSE(pump.picture()->popOut) << "no placement yet: the preview makes the layer itself";

    pump.setPopOutPlacement(placement);
    frame = frameOf(Qt::green);
    pump.pump();
    finishWork();
    ASSERT_TRUE(pump.picture()->popOut);
    EXPECT_EQ(pump.picture()->popOut->placement, placement);
    EXPECT_FALSE(pump.picture()->popOut->layer.isNull());

    pump.setEffect(Blur::strong);
    pump.pump();
    finishWork();
    EXPECT_EQ(pump.picture()->blur, Blur::strong);
    EXPECT_FALSE(pump.picture()->popOut) << "a blurred bubble has no person to pop out";
}

TEST_F(CutoutCameraPumpTest, ATimerRunsThePumpWhileRunning) {
    frame = frameOf(Qt::red);
    pump.setRunning(true);
    EXPECT_TRUE(testing_support::processEventsUntil([&] {
        poster.drain();
        return pump.picture().has_value();
    }));
    pump.setRunning(false);
}

}  // namespace
}  // namespace studio::testing
