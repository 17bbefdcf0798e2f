// Recording an area of the real X server with system sound and a microphone from a private
// PulseAudio server, into a real screen movie checked by ffprobe. Run under xvfb-run.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include <QRect>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "foundation/Clock.h"
#include "platform/linux/FfmpegMovieWriter.h"
#include "platform/linux/PulseAudioCapture.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11ScreenFrameStream.h"
#include "platform/linux/X11ScreenSource.h"
#include "recorder/ScreenRecordingCapture.h"
#include "recorder/ScreenRecordingWriter.h"
#include "support/PrivateSoundServer.h"
#include "support/ScreenMovieChecker.h"

namespace recorder {
namespace {

constexpr double kFrame = 1.0 / 60.0;
const QRectF kArea(200, 100, 1280, 720);

// A window of its own X client over the recorded area, redrawn about 120 times a second with
// a bar that moves, so every grab sees a change.
class MovingPattern {
public:
    MovingPattern() : m_display(XOpenDisplay(nullptr))
    {
        if (!m_display) return;
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = BlackPixel(m_display, DefaultScreen(m_display));
        m_window = XCreateWindow(m_display, DefaultRootWindow(m_display), 100, 50, 1500, 850, 0,
                                 CopyFromParent, InputOutput, CopyFromParent,
                                 CWOverrideRedirect | CWBackPixel, &attributes);
        XMapRaised(m_display, m_window);
        XSync(m_display, False);
        m_thread = std::thread([this] { run(); });
    }
    ~MovingPattern()
    {
        m_stopping = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_display) XCloseDisplay(m_display);
    }

private:
    void run()
    {
        GC gc = XCreateGC(m_display, m_window, 0, nullptr);
        auto next = std::chrono::steady_clock::now();
        XSetForeground(m_display, gc, 0x202020);
        XFillRectangle(m_display, m_window, gc, 0, 0, 1500, 850);
        QRect bar;
        for (int step = 0; !m_stopping; ++step) {
            // Only the bar's old and new places are painted, to keep the X server light.
            XSetForeground(m_display, gc, 0x202020);
            XFillRectangle(m_display, m_window, gc, bar.x(), bar.y(), bar.width(), bar.height());
            bar = QRect((step * 9) % 1400, 100 + (step % 50) * 10, 100, 200);
            XSetForeground(m_display, gc, 0x30c060);
            XFillRectangle(m_display, m_window, gc, bar.x(), bar.y(), bar.width(), bar.height());
            XFlush(m_display);
            next += std::chrono::milliseconds(8);
            std::this_thread::sleep_until(next);
        }
        XFreeGC(m_display, gc);
    }

    Display* m_display;
    Window m_window = 0;
    std::atomic<bool> m_stopping = false;
    std::thread m_thread;
};

// How fast this machine recorded: frames, drops and the largest gap go to the test's log and
// XML properties. They measure the machine's load as much as the code, so they are figures for
// the benchmark notes rather than conditions here.
void reportSpeed(const auto& recording, const testing_support::ScreenMovieFacts& facts)
{
    const double duration = std::max(1e-3, facts.videoTimes.back() - facts.videoTimes.front());
    ::testing::Test::RecordProperty("frames", int(facts.videoTimes.size()));
    ::testing::Test::RecordProperty("dropped", recording.result.droppedFrameCount);
    ::testing::Test::RecordProperty("largestGapMs", int(facts.largestVideoGap() * 1000));
    std::printf("recorded %zu frames (%.1f a second), %d dropped, largest gap %.1f ms\n",
                facts.videoTimes.size(), double(facts.videoTimes.size() - 1) / duration,
                recording.result.droppedFrameCount, facts.largestVideoGap() * 1000);
}

struct Recording {
    ScreenRecordingWriterResult result;
    std::filesystem::path movie;
};

class ScreenRecordingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!sound.running()) GTEST_SKIP() << "pulseaudio could not start here";
        m_connection = platform::X11Connection::open();
        ASSERT_NE(m_connection, nullptr) << "no X server: run under xvfb-run";
    }

    // Records the area for `seconds` of movie time after the first frame, pausing over
    // [pauseFrom, pauseFrom + pauseLength) when asked.
    Recording record(double seconds, std::optional<double> pauseFrom = {}, double pauseLength = 0)
    {
        const platform::Screen display = platform::X11ScreenSource(m_connection).displays().front();
        const ScreenRecordingCaptureTarget target =
            makeCaptureTarget({.kind = ScreenRecordingCaptureTarget::Kind::area,
                               .display = display,
                               .area = kArea,
                               .capturesSystemAudio = true,
                               .microphoneDeviceID = "testmic"});
        Recording recording;
        recording.movie = std::filesystem::path(m_folder.path().toStdString()) / "screen.mov";
        platform::FfmpegMovieWriterFactory factory;
        ScreenRecordingWriter writer(factory);
        EXPECT_TRUE(writer.prepare(recording.movie, target.width, target.height,
                                   {.systemAudio = true, .microphone = true}));

        platform::X11ScreenFrameStream stream(m_connection);
        platform::PulseAudioCapture system, microphone;
        ScreenRecordingCapture capture(stream, system, microphone);
        std::mutex mutex;
        std::condition_variable firstFrameCame;
        std::optional<double> firstFrame;
        capture.onVideoFrame = [&](const platform::ScreenFrame& frame) {
            writer.appendVideo(frame.image, frame.uptime);
            std::lock_guard lock(mutex);
            if (!firstFrame) firstFrame = frame.uptime;
            firstFrameCame.notify_all();
        };
        capture.onAudioSample = [&](platform::AudioBuffer buffer, ScreenRecordingAudioKind kind) {
            writer.appendAudio(std::move(buffer), kind);
        };
        sound.play(testing_support::PrivateSoundServer::tone(seconds + pauseLength + 4, 0.3f));
        EXPECT_TRUE(capture.start(target));
        double start = 0;
        {
            std::unique_lock lock(mutex);
            EXPECT_TRUE(firstFrameCame.wait_for(lock, std::chrono::seconds(10),
                                                [&] { return firstFrame.has_value(); }));
            start = firstFrame.value_or(0);
        }
        // The recording itself: time passes as a user's recording would.
        const auto at = [&](double uptime) {
            const double wait = uptime - foundation::SystemClock().uptime();
            if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        };
        if (pauseFrom) {
            at(start + *pauseFrom);
            writer.pause(start + *pauseFrom);
            at(start + *pauseFrom + pauseLength);
            writer.resume(start + *pauseFrom + pauseLength);
        }
        const double end = start + seconds + pauseLength;
        at(end);
        writer.markEnd(end);
        // Sound heard before the end still comes in for a while.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        capture.stop();
        recording.result = writer.finish();
        return recording;
    }

    testing_support::PrivateSoundServer sound;
    MovingPattern pattern;

private:
    std::shared_ptr<platform::X11Connection> m_connection;
    QTemporaryDir m_folder;
};

TEST_F(ScreenRecordingTest, FiveSecondsOfAnAreaWithBothSoundsMakeAWholeMovie)
{
    const Recording recording = record(5.0);
    EXPECT_FALSE(recording.result.error);
    EXPECT_NEAR(recording.result.duration, 5.0, kFrame);

    const auto facts = testing_support::readScreenMovie(recording.movie);
    ASSERT_EQ(facts.tracks.size(), 3u);
    EXPECT_EQ(facts.tracks[0].codec, "h264");
    EXPECT_EQ(facts.tracks[0].width, 1280);
    EXPECT_EQ(facts.tracks[0].height, 720);
    EXPECT_EQ(facts.tracks[1].codec, "aac");
    EXPECT_EQ(facts.tracks[1].channels, 2);
    EXPECT_EQ(facts.tracks[2].codec, "aac");
    EXPECT_EQ(facts.tracks[2].channels, 1);
    EXPECT_NEAR(facts.duration, 5.0, kFrame + 0.005);
    EXPECT_EQ(facts.fragments, 3);  // at 0, 2 and 4 s
    EXPECT_NEAR(facts.videoTimes.front(), 0.0, 1e-3);
    EXPECT_NEAR(facts.videoTimes.back(), 5.0, kFrame);  // the last frame lasts to the stop
    reportSpeed(recording, facts);
    for (int track : {0, 1}) {
        SCOPED_TRACE(track);
        const auto samples = testing_support::decodeAudioTrack(recording.movie, track);
        EXPECT_GT(testing_support::rms(samples, 1.0, 4.5), 0.1);  // the tone, 0.21 rms
    }
}

TEST_F(ScreenRecordingTest, OneSecondPauseIsCutOutWithoutAGap)
{
    const Recording recording = record(4.0, 1.5, 1.0);
    EXPECT_FALSE(recording.result.error);
    EXPECT_NEAR(recording.result.duration, 4.0, kFrame);
    const auto facts = testing_support::readScreenMovie(recording.movie);
    EXPECT_NEAR(facts.duration, 4.0, kFrame + 0.005);
    EXPECT_NEAR(facts.videoTimes.back(), 4.0, kFrame);
    // No hole where the pause was: the frames on either side are as close as any others.
    double largestAtThePause = 0;
    for (std::size_t i = 1; i < facts.videoTimes.size(); ++i)
        if (facts.videoTimes[i - 1] > 1.3 && facts.videoTimes[i] < 1.7)
            largestAtThePause = std::max(largestAtThePause,
                                             facts.videoTimes[i] - facts.videoTimes[i - 1]);
    EXPECT_LT(largestAtThePause, 0.5);
    reportSpeed(recording, facts);
}

}  // namespace
}  // namespace recorder
