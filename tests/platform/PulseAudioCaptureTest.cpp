// Sound capture from a PulseAudio server of the test's own (skipped when pulseaudio can't
// start here; the build machines install it).
#include "platform/linux/PulseAudioCapture.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>

#include <gtest/gtest.h>

#include "foundation/Clock.h"
#include "support/PrivateSoundServer.h"

namespace platform {
namespace {

// Buffers handed over from a capture's thread.
class Heard {
public:
    void add(AudioBuffer buffer)
    {
        std::lock_guard lock(m_mutex);
        m_buffers.push_back(std::move(buffer));
        m_changed.notify_all();
    }
    // Waits (at most 10 s) for `count` buffers louder than `level`.
    bool waitForSound(float level, int count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] {
            return std::count_if(m_buffers.begin(), m_buffers.end(), [&](const AudioBuffer& b) {
                       return peak(b) > level;
                   }) >= count;
        });
    }
    std::vector<AudioBuffer> buffers()
    {
        std::lock_guard lock(m_mutex);
        return m_buffers;
    }
    static float peak(const AudioBuffer& buffer)
    {
        float peak = 0;
        for (float sample : buffer.samples) peak = std::max(peak, std::fabs(sample));
        return peak;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<AudioBuffer> m_buffers;
};

class PulseAudioCaptureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!server.running()) GTEST_SKIP() << "pulseaudio could not start here";
    }
    testing_support::PrivateSoundServer server;
};

TEST_F(PulseAudioCaptureTest, SystemSoundAndMicrophoneHearWhatPlaysWithSteadyTimes)
{
    Heard system, microphone;
    PulseAudioCapture systemCapture, microphoneCapture;
    const double before = foundation::SystemClock().uptime();
    ASSERT_TRUE(systemCapture.start({.kind = AudioCaptureRequest::Kind::systemSound},
                                    [&](AudioBuffer b) { system.add(std::move(b)); }, {}));
    ASSERT_TRUE(microphoneCapture.start(
        {.kind = AudioCaptureRequest::Kind::microphone, .microphoneID = "testmic",
         .channelCount = 1},
        [&](AudioBuffer b) { microphone.add(std::move(b)); }, {}));
    server.play(testing_support::PrivateSoundServer::tone(1.0, 0.5f));
    EXPECT_TRUE(system.waitForSound(0.2f, 30));
    EXPECT_TRUE(microphone.waitForSound(0.2f, 30));
    systemCapture.stop();
    microphoneCapture.stop();
    const double after = foundation::SystemClock().uptime();

    for (auto* heard : {&system, &microphone}) {
        const auto buffers = heard->buffers();
        ASSERT_GE(buffers.size(), 2u);
        const int channels = heard == &system ? 2 : 1;
        for (const auto& buffer : buffers) {
            EXPECT_EQ(buffer.channelCount, channels);
            EXPECT_EQ(buffer.sampleRate, 48000);
            EXPECT_EQ(buffer.frameCount(), 480);
        }
        // Times follow the samples: the span of the stamps is the length of what came between,
        // within what the server's latency reports may wander.
        const double span = buffers.back().uptime - buffers.front().uptime;
        EXPECT_NEAR(span, 0.010 * double(buffers.size() - 1), 0.05);
        EXPECT_GT(buffers.front().uptime, before - 0.5);
        EXPECT_LT(buffers.back().uptime, after);
    }
}

TEST_F(PulseAudioCaptureTest, MissingMicrophoneOrServerFailsTheStart)
{
    PulseAudioCapture capture;
    EXPECT_EQ(capture.start({.kind = AudioCaptureRequest::Kind::microphone,
                             .microphoneID = "no-such-microphone", .channelCount = 1},
                            {}, {})
                  .error(),
              AudioCaptureError::DeviceUnavailable);
    EXPECT_EQ(capture.start({.kind = AudioCaptureRequest::Kind::microphone}, {}, {}).error(),
              AudioCaptureError::DeviceUnavailable);

    const std::string server = std::getenv("PULSE_SERVER");
    setenv("PULSE_SERVER", "unix:/nonexistent/native", 1);
    const auto refused = capture.start({}, {}, {});
    setenv("PULSE_SERVER", server.c_str(), 1);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), AudioCaptureError::ServerUnavailable);
}

}  // namespace
}  // namespace platform
