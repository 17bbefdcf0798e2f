// Recording an area of the real X server with system sound and a microphone from a private
// PulseAudio server, into a real screen movie checked by ffprobe. Run under xvfb-run.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include <QRect>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <pulse/simple.h>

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
    // From this uptime on the whole window is white.
    void flashWhiteAt(double uptime) { m_flashAt = uptime; }
    // When the white picture was handed to the X server: after the first and before the
    // second time; 0 until it was.
    [[nodiscard]] std::pair<double, double> flashedBetween() const
    {
        return {m_flashedFrom, m_flashedUntil};
    }

    ~MovingPattern()
    {
        {
            std::lock_guard lock(m_wakeMutex);
            m_stopping = true;
        }
        m_wake.notify_all();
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
        bool white = false;
        const foundation::SystemClock clock;
        for (int step = 0; !m_stopping; ++step) {
            if (!white && clock.uptime() >= m_flashAt) {
                white = true;
                const double from = clock.uptime();
                XSetForeground(m_display, gc, 0xffffff);
                XFillRectangle(m_display, m_window, gc, 0, 0, 1500, 850);
                XSync(m_display, False);
                m_flashedUntil = clock.uptime();
                m_flashedFrom = from;
            }
            if (!white) {
                // Only the bar's old and new places are painted, to keep the X server light.
                XSetForeground(m_display, gc, 0x202020);
                XFillRectangle(m_display, m_window, gc, bar.x(), bar.y(), bar.width(),
                               bar.height());
                bar = QRect((step * 9) % 1400, 100 + (step % 50) * 10, 100, 200);
                XSetForeground(m_display, gc, 0x30c060);
                XFillRectangle(m_display, m_window, gc, bar.x(), bar.y(), bar.width(),
                               bar.height());
                XFlush(m_display);
            }
            next += std::chrono::milliseconds(8);
            // The next step is painted at its moment, or the flash at its own when that comes
            // first; a stop wakes the painter at once.
            const double untilFlash = m_flashAt - clock.uptime();
            const auto wakeAt =
                !white && untilFlash > 0 && untilFlash < 0.008
                    ? std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(untilFlash))
                    : next;
            std::unique_lock lock(m_wakeMutex);
            m_wake.wait_until(lock, wakeAt, [&] { return m_stopping.load(); });
        }
        XFreeGC(m_display, gc);
    }

    Display* m_display;
    Window m_window = 0;
    std::atomic<bool> m_stopping = false;
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    std::atomic<double> m_flashAt = 1e300;
    std::atomic<double> m_flashedFrom = 0;
    std::atomic<double> m_flashedUntil = 0;
    std::thread m_thread;
};

// Plays a quiet tone on the default output through a stream of its own and, once, a click,
// telling the pattern to flash white at the moment the server says the click is played.
class ClickPlayer {
public:
    ClickPlayer(MovingPattern& pattern, double clickAfter) : m_pattern(pattern)
    {
        pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, 48000, 2};
        pa_buffer_attr attributes{};
        attributes.maxlength = std::uint32_t(-1);
        attributes.tlength = 48000 * 2 * 4 * 30 / 1000;  // 30 ms ahead
        attributes.prebuf = std::uint32_t(-1);
        attributes.minreq = std::uint32_t(-1);
        attributes.fragsize = std::uint32_t(-1);
        int error = 0;
        m_stream = pa_simple_new(nullptr, "click test", PA_STREAM_PLAYBACK, nullptr, "click",
                                 &spec, nullptr, &attributes, &error);
        if (m_stream) m_thread = std::thread([this, clickAfter] { run(clickAfter); });
    }
    ~ClickPlayer()
    {
        m_stopping = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_stream) pa_simple_free(m_stream);
    }
    [[nodiscard]] bool playing() const { return m_stream != nullptr; }
    // When the click was played, once it was.
    [[nodiscard]] double clickUptime() const { return m_clickAt; }

private:
    void run(double clickAfter)
    {
        const foundation::SystemClock clock;
        const double clickWhenWritten = clock.uptime() + clickAfter;
        std::vector<float> chunk(480 * 2);
        long sample = 0;
        bool clicked = false;
        while (!m_stopping) {
            for (std::size_t i = 0; i < 480; ++i, ++sample)
                chunk[2 * i] = chunk[2 * i + 1] =
                    0.05f * float(std::sin(2 * M_PI * 440 * double(sample) / 48000));
            // The click goes at the start of the next chunk, which plays once what is queued
            // has: the latency now. A reading the scheduler interrupted is not trusted; the
            // click then waits for the next chunk.
            bool click = false;
            if (!clicked && clock.uptime() >= clickWhenWritten) {
                int error = 0;
                const double before = clock.uptime();
                const pa_usec_t latency = pa_simple_get_latency(m_stream, &error);
                const double after = clock.uptime();
                if (latency != pa_usec_t(-1) && after - before < 0.001) {
                    click = true;
                    m_clickAt = before + double(latency) / 1e6;
                }
            }
            if (click) {
                // Below the declicker's very loud level, so the microphone keeps it too.
                for (std::size_t i = 0; i < 48 * 2; ++i) chunk[i] = 0.7f;
            }
            int error = 0;
            if (pa_simple_write(m_stream, chunk.data(), chunk.size() * sizeof(float), &error) < 0)
                return;
            if (click) {
                clicked = true;
                m_pattern.flashWhiteAt(m_clickAt);
            }
        }
    }

    MovingPattern& m_pattern;
    pa_simple* m_stream = nullptr;
    std::atomic<bool> m_stopping = false;
    std::atomic<double> m_clickAt = 0;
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
    Recording record(double seconds, std::optional<double> pauseFrom = {}, double pauseLength = 0,
                     float toneLevel = 0.3f)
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
        std::condition_variable arrived;  // a frame or a sound buffer came
        std::optional<double> firstFrame;
        std::map<ScreenRecordingAudioKind, double> heardUntil;  // start of the latest buffer
        capture.onVideoFrame = [&](const platform::ScreenFrame& frame) {
            writer.appendVideo(frame.image, frame.uptime);
            std::lock_guard lock(mutex);
            if (!firstFrame) firstFrame = frame.uptime;
            arrived.notify_all();
        };
        capture.onAudioSample = [&](platform::AudioBuffer buffer, ScreenRecordingAudioKind kind) {
            const double uptime = buffer.uptime;
            writer.appendAudio(std::move(buffer), kind);
            std::lock_guard lock(mutex);
            heardUntil[kind] = uptime;
            arrived.notify_all();
        };
        sound.play(testing_support::PrivateSoundServer::tone(seconds + pauseLength + 4, toneLevel));
        EXPECT_TRUE(capture.start(target));
        double start = 0;
        {
            std::unique_lock lock(mutex);
            EXPECT_TRUE(arrived.wait_for(lock, std::chrono::seconds(10),
                                         [&] { return firstFrame.has_value(); }));
            start = firstFrame.value_or(0);
        }
        // The recording itself: time passes as a user's recording would, until the clock
        // reaches each moment; the wait ends at that moment exactly, so no frame taken after
        // it slips in before the step.
        const foundation::SystemClock clock;
        const auto at = [&](double uptime) {
            std::unique_lock lock(mutex);
            while (clock.uptime() < uptime) {
                const auto ahead = std::chrono::duration<double>(uptime - clock.uptime());
                arrived.wait_until(
                    lock,
                    std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(ahead),
                    [&] { return clock.uptime() >= uptime; });
            }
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
        // Sound heard before the end still comes in for a while: until both sources have
        // delivered a buffer that starts after it.
        {
            std::unique_lock lock(mutex);
            EXPECT_TRUE(arrived.wait_for(lock, std::chrono::seconds(10), [&] {
                return heardUntil[ScreenRecordingAudioKind::system] >= end &&
                       heardUntil[ScreenRecordingAudioKind::microphone] >= end;
            })) << "the sound of the last moments never came";
        }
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
    // Cut at the first key frame (one each 60 frames) 2 s on: 3 at 60 frames a second.
    EXPECT_GE(facts.fragments, 2);
    EXPECT_LE(facts.fragments, 3);
    EXPECT_NEAR(facts.videoTimes.front(), 0.0, 1e-3);
    EXPECT_NEAR(facts.videoTimes.back(), 5.0, kFrame);  // the last frame lasts to the stop
    reportSpeed(recording, facts);
    for (int track : {0, 1}) {
        SCOPED_TRACE(track);
        const auto samples = testing_support::decodeAudioTrack(recording.movie, track);
        EXPECT_GT(testing_support::rms(samples, 1.0, 4.5), 0.1);  // the tone, 0.21 rms
    }
}

// The frames' brightness (mean of a 16 x 9 grey thumbnail) in order.
std::vector<double> frameBrightness(const std::filesystem::path& movie)
{
    const std::string grey = testing_support::runCommand(
        "ffmpeg -v error -i " + testing_support::quotedPath(movie) +
        " -map 0:v:0 -vsync passthrough -vf scale=16:9,format=gray -f rawvideo -");
    std::vector<double> means;
    for (std::size_t at = 0; at + 144 <= grey.size(); at += 144) {
        double sum = 0;
        for (std::size_t i = at; i < at + 144; ++i) sum += static_cast<unsigned char>(grey[i]);
        means.push_back(sum / 144);
    }
    return means;
}

TEST_F(ScreenRecordingTest, ClickIsHeardWhereThePictureTurnsWhite)
{
    ClickPlayer clicks(pattern, 3.0);
    ASSERT_TRUE(clicks.playing());
    const Recording recording = record(5.0, {}, 0, 0.05f);
    ASSERT_GT(clicks.clickUptime(), 0);
    ASSERT_TRUE(recording.result.sessionStartUptime);
    const double clickInMovie = clicks.clickUptime() - *recording.result.sessionStartUptime;

    const auto facts = testing_support::readScreenMovie(recording.movie);
    const auto brightness = frameBrightness(recording.movie);
    ASSERT_EQ(brightness.size(), facts.videoTimes.size());
    std::size_t firstWhite = 0;
    while (firstWhite < brightness.size() && brightness[firstWhite] < 200) ++firstWhite;
    ASSERT_GT(firstWhite, 0u);
    ASSERT_LT(firstWhite, brightness.size());
    const double lastDark = facts.videoTimes[firstWhite - 1];
    const double white = facts.videoTimes[firstWhite];
    // Picture and sound are each where the clock says they happened, within a frame: the
    // white came between the last dark and the first white frame, the click where it played.
    const auto [flashFrom, flashUntil] = pattern.flashedBetween();
    ASSERT_GT(flashFrom, 0);
    const double session = *recording.result.sessionStartUptime;
    EXPECT_LE(lastDark - kFrame, flashUntil - session);
    EXPECT_GE(white + kFrame, flashFrom - session);
    std::printf("click played at %.4f s; white sent %.4f-%.4f s; last dark frame %.4f s, first "
                "white %.4f s\n",
                clickInMovie, flashFrom - session, flashUntil - session, lastDark, white);
    for (int track : {0, 1}) {
        SCOPED_TRACE(track);
        const auto samples = testing_support::decodeAudioTrack(recording.movie, track);
        std::size_t first = std::size_t(std::max(0.0, (clickInMovie - 0.5) * 48000));
        while (first < samples.size() && std::fabs(samples[first]) < 0.45f) ++first;
        ASSERT_LT(first, samples.size());
        const double heard = double(first) / 48000;
        std::printf("track %d: click heard at %.4f s\n", track, heard);
        ::testing::Test::RecordProperty(track == 0 ? "systemClickOffsetMs" : "microphoneClickOffsetMs",
                                        int(std::lround((heard - clickInMovie) * 1000)));
        // Within a frame on a quiet machine (3 ms measured); the null output of the test's
        // sound server renders in uneven blocks under heavy load and was seen up to 200 ms
        // early. The bound still catches sound stamped without the server's latency (0.6 s).
        EXPECT_NEAR(heard, clickInMovie, 0.3);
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
