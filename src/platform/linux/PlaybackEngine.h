#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/AudioOutput.h"
#include "platform/MoviePlayer.h"
#include "platform/MovieReader.h"

namespace platform {

class CompositionAudioReader;
class CompositionVideoReader;

// Where playback is in the item: held at a time, or moving from a base time by the sound
// heard or by the steady clock times the rate. Any thread. The sound of a start is heard only
// after the output's start latency: its reading begins that `lead` later in the item, and the
// steady clock moves the pictures on until the first of it is heard, so neither waits.
class PlaybackClock {
public:
    [[nodiscard]] double now() const;
    void hold(double seconds);
    void runOnSound(double base, const AudioOutput* output, double lead);
    void runSteady(double base, float rate);

private:
    enum class Mode { held, sound, steady };
    mutable std::mutex m_mutex;
    Mode m_mode = Mode::held;                              // guarded by m_mutex
    double m_base = 0;                                     // guarded by m_mutex
    float m_rate = 0;                                      // guarded by m_mutex
    double m_lead = 0;                                     // guarded by m_mutex
    std::chrono::steady_clock::time_point m_started;       // guarded by m_mutex
    const AudioOutput* m_output = nullptr;                 // guarded by m_mutex
    mutable double m_latest = 0;                           // guarded by m_mutex; never goes back
};

// The working part of FfmpegMoviePlayer: the item's readers, the sound output and the picture
// thread. open(), showFrameAt(), start(), stop(), pauseAt(), prepareToPlayAt() and setMix() run
// on the player's control queue, one at a time; the clock and the picture are for any thread.
// Paused, the picture reader stays just past the picture on screen (with the picture after it
// when one was already decoded), so playing on from there starts with the next picture instead
// of seeking and decoding up to it again; the sound can be made ready there too.
class PlaybackEngine {
public:
    using OutputFactory = std::function<std::unique_ptr<AudioOutput>()>;
    // `frameShown` runs on the picture thread or the control queue after each new picture.
    PlaybackEngine(OutputFactory makeOutput, int decoderThreads, std::function<void()> frameShown);
    ~PlaybackEngine();

    // Stops and puts `item` on; returns its length in seconds (0 without one).
    double open(const std::optional<PlayerItem>& item);
    void stop();
    // Shows the picture on screen at `seconds`, with the clock held there.
    void showFrameAt(double seconds);
    // Stops with the clock held at `seconds`, the time the player shows.
    void pauseAt(double seconds);
    // Paused at `seconds`: decodes the picture after the one on screen and opens what the sound
    // needs, so a start from there only starts the output and shows that picture at once.
    void prepareToPlayAt(double seconds);
    // Plays from `seconds`: with sound at rate 1 unless muted or silent, else on the steady clock.
    void start(double seconds, float rate, bool muted);
    void setMix(PlayerAudioMix mix);
    // Stopped: closes the readers and the output, the picture on screen kept; the next
    // showFrameAt(), prepareToPlayAt() or start() opens the item again.
    void closeReaders();

    [[nodiscard]] const PlaybackClock& clock() const { return m_clock; }
    PlaybackClock& clock() { return m_clock; }
    [[nodiscard]] std::shared_ptr<const QImage> frame() const;
    // Pictures shown since the item was put on, and the most any came after its time (s).
    struct PictureStats {
        int shown = 0;
        double worstLateness = 0;
    };
    [[nodiscard]] PictureStats pictureStats() const;
    void setGrade(MoviePlayer::FrameGrade grade);

private:
    // Opens the item's readers again after closeReaders(), with the mix they had.
    void reopen();
    void publish(QImage image);
    // `first`: the picture read before the clock started, shown without waiting for its time
    // when `firstAtOnce`.
    void runPictures(std::stop_token stop, std::optional<MovieFrame> first, bool firstAtOnce);

    OutputFactory m_makeOutput;
    int m_decoderThreads;
    std::optional<PlayerItem> m_item;
    bool m_readersClosed = false;
    std::function<void()> m_frameShown;
    PlaybackClock m_clock;
    std::unique_ptr<CompositionAudioReader> m_audio;
    std::unique_ptr<CompositionVideoReader> m_video;
    std::unique_ptr<AudioOutput> m_output;
    PlayerAudioMix m_mix;
    // Where the picture reader goes on from: the time the clock was held at while the picture
    // on screen is the last one at or before it, and the next picture when it was decoded
    // already. None after a start or a new item.
    std::optional<double> m_picturesAt;
    std::optional<MovieFrame> m_nextPicture;
    // The time the sound reader was made ready at, while paused there, and the output's start
    // latency it was read ahead by.
    std::optional<double> m_soundAt;
    double m_soundLead = 0;
    bool m_playing = false;
    mutable std::mutex m_frameMutex;
    std::shared_ptr<const QImage> m_frame;         // guarded by m_frameMutex
    MoviePlayer::FrameGrade m_grade;               // guarded by m_frameMutex
    PictureStats m_stats;                          // guarded by m_frameMutex
    std::jthread m_pictures;
};

}  // namespace platform
