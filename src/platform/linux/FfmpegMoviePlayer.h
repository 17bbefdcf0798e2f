#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "foundation/BackgroundTask.h"
#include "foundation/Clock.h"
#include "foundation/SerialQueue.h"
#include "platform/AudioOutput.h"
#include "platform/MoviePlayer.h"

namespace platform {

class PlaybackEngine;

// MoviePlayer over FFmpeg: the item's pictures decode on a thread of their own and are shown
// when the clock reaches them; its sound is mixed on the audio output's thread, whose heard
// frames are the clock. Opening, seeking and starting run in order on a control queue, and
// their results come back to the main thread through the poster.
class FfmpegMoviePlayer final : public MoviePlayer {
public:
    using OutputFactory = std::function<std::unique_ptr<AudioOutput>()>;
    struct Options {
        int decoderThreads = 0;  // FFmpeg's thread count for pictures; 0 lets it choose
    };

    FfmpegMoviePlayer(foundation::MainThreadPoster& poster, foundation::Scheduler& scheduler,
                      OutputFactory makeOutput, Options options);
    ~FfmpegMoviePlayer() override;

    void replaceItem(std::optional<PlayerItem> item) override;
    [[nodiscard]] bool hasItem() const override { return m_hasItem; }
    [[nodiscard]] double duration() const override { return m_duration; }
    void setAudioMix(PlayerAudioMix mix) override;
    void setMuted(bool muted) override;
    void play() override { setRate(1); }
    void pause() override { setRate(0); }
    void setRate(float rate) override;
    [[nodiscard]] float rate() const override { return m_rate; }
    [[nodiscard]] double currentTime() const override;
    void seek(double seconds, SeekTolerance tolerance, SeekCompletion done = {}) override;
    void setTickHandler(double interval, std::function<void(double)> onTick) override;
    void setEndHandler(std::function<void()> onEnd) override { m_onEnd = std::move(onEnd); }
    void setLooping(bool looping) override { m_looping = looping; }
    [[nodiscard]] std::shared_ptr<const QImage> currentFrame() const override;
    void setFrameHandler(std::function<void()> onFrame) override { m_onFrame = std::move(onFrame); }
    void setFrameGrade(FrameGrade grade) override;
    void closeReaders() override;

    // Pictures shown while playing since the item was put on, and the most any of them came
    // after its time, in seconds; for measuring.
    struct PictureStats {
        int shown = 0;
        double worstLateness = 0;
    };
    [[nodiscard]] PictureStats pictureStats() const;

private:
    void restart(double at);
    // Makes the engine ready to play from `at` once no seek or start followed for a moment.
    void prepareToPlaySoon(double at);
    void scheduleTick();
    void tick();
    void completePendingSeek(SeekOutcome outcome);

    foundation::MainThreadPoster& m_poster;
    foundation::Scheduler& m_scheduler;
    bool m_hasItem = false;
    double m_duration = 0;
    float m_rate = 0;
    bool m_muted = false;
    bool m_looping = false;
    double m_heldTime = 0;  // the time while paused or while a seek is in flight
    std::uint64_t m_seekSerial = 0;
    std::atomic<std::uint64_t> m_requestedSeek{0};  // the newest seek, read by the control queue
    SeekCompletion m_pendingSeek;
    double m_tickInterval = 0.02;
    std::function<void(double)> m_onTick;
    std::function<void()> m_onEnd;
    std::function<void()> m_onFrame;
    foundation::ScheduledTask m_tickTask;
    foundation::ScheduledTask m_soundTask;
    // Paused where this seek landed, nothing moved since: a seek there is done at once.
    std::optional<double> m_restingAt;
    foundation::Lifetime m_lifetime;
    std::unique_ptr<PlaybackEngine> m_engine;
    // Last: its destructor finishes the engine's jobs before the engine goes.
    std::unique_ptr<foundation::SerialQueue> m_control;
};

}  // namespace platform
