#pragma once

#include <atomic>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include <QImage>

#include "platform/MovieComposition.h"

namespace platform {

// One gain that the main thread writes and the audio thread reads once per buffer: the bit
// pattern of a float in one atomic word, so neither side ever waits.
class AudioLevel {
public:
    explicit AudioLevel(float gain = 1.0f) : m_bits(std::bit_cast<std::uint32_t>(gain)) {}
    [[nodiscard]] float gain() const { return std::bit_cast<float>(m_bits.load(std::memory_order_relaxed)); }
    void setGain(float gain) { m_bits.store(std::bit_cast<std::uint32_t>(gain), std::memory_order_relaxed); }

private:
    std::atomic<std::uint32_t> m_bits;
};

// A volume that moves linearly from `startVolume` to `endVolume` over output seconds
// start ... start + duration; before its first ramp a track plays at its first ramp's start
// volume, after a ramp at its end volume until the next.
struct VolumeRamp {
    double start = 0;
    double duration = 0;
    float startVolume = 1;
    float endVolume = 1;

    bool operator==(const VolumeRamp&) const = default;
};

// Work on one track's sound before it is mixed, e.g. voice clean-up: interleaved float
// samples at AudioOutput's rate and channel count, changed in place. Runs on the audio thread.
using AudioTrackProcessor = std::function<void(float* samples, int frames, int channels)>;

// How one track of the item is mixed. A track the mix doesn't name plays at volume 1.
struct AudioTrackMix {
    int trackID = 0;
    // Read once per buffer; the track moves from the gain it used last to this one across the
    // buffer, so a change never clicks. None: gain 1.
    std::shared_ptr<AudioLevel> level;
    std::vector<VolumeRamp> ramps;  // in output order, not overlapping
    // The track's last step before it is summed, after its level and ramps (the Studio's own
    // gain and voice clean-up, which read a level of their own). Audio thread, one buffer at a
    // time, in order; the mixer never runs one stage on two threads.
    std::shared_ptr<const AudioTrackProcessor> stage;
};

struct PlayerAudioMix {
    std::vector<AudioTrackMix> tracks;
};

// The volume of `ramps` at output second `t` (1 without ramps).
[[nodiscard]] float rampVolume(const std::vector<VolumeRamp>& ramps, double t);

// What a player plays: a movie file as it is, or a composition of movie files.
using PlayerItem = std::variant<std::filesystem::path, MovieComposition>;

struct SeekTolerance {
    double before = 0;
    double after = 0;
};

enum class SeekOutcome { finished, interrupted };

// Plays one item with its sound and hands out its latest picture. The sound drives the clock
// when the item has any and the player isn't muted; otherwise the steady clock does. Every
// member is for the main thread, and every handler is called there.
class MoviePlayer {
public:
    virtual ~MoviePlayer() = default;

    // Puts an item on the player, paused at its start, or takes it off. A seek in flight
    // completes interrupted. The length is known at once (a file's header is read here);
    // decoding starts off the main thread.
    virtual void replaceItem(std::optional<PlayerItem> item) = 0;
    [[nodiscard]] virtual bool hasItem() const = 0;
    // Seconds of the item; 0 without one.
    [[nodiscard]] virtual double duration() const = 0;

    // Installs a mix on the current item; an installed mix is never changed after, but its
    // levels are live. Replacing the item drops it.
    virtual void setAudioMix(PlayerAudioMix mix) = 0;
    virtual void setMuted(bool muted) = 0;

    // rate 1.
    virtual void play() = 0;
    // rate 0.
    virtual void pause() = 0;
    // 0 pauses; otherwise clamped to 0.25 ... 8. Sound plays at rate 1 only; at other rates
    // the player is silent and follows the steady clock.
    virtual void setRate(float rate) = 0;
    [[nodiscard]] virtual float rate() const = 0;
    // Seconds of the item at this moment.
    [[nodiscard]] virtual double currentTime() const = 0;

    using SeekCompletion = std::function<void(SeekOutcome)>;
    // Moves to `seconds` (clamped to the item), landing on a picture within the tolerance.
    // `done` runs once: finished when this seek landed, interrupted when a newer seek or a new
    // item came first. The rate is kept.
    virtual void seek(double seconds, SeekTolerance tolerance, SeekCompletion done = {}) = 0;

    // `onTick` gets the current time every `interval` seconds while the rate is not 0.
    virtual void setTickHandler(double interval, std::function<void(double)> onTick) = 0;
    // Runs once each time playback reaches the end of the item (the player then pauses).
    virtual void setEndHandler(std::function<void()> onEnd) = 0;
    // Looping: at the end the item plays on from its start, without end, and the end handler
    // is not called. Off at first; kept across items.
    virtual void setLooping(bool looping) = 0;

    // The picture on screen now, upright; null before the first one.
    [[nodiscard]] virtual std::shared_ptr<const QImage> currentFrame() const = 0;
    // Runs after currentFrame() changed.
    virtual void setFrameHandler(std::function<void()> onFrame) = 0;
    // Applied to each picture before it is shown (a colour grade); runs on the decoding
    // thread, so it must only use what it holds.
    using FrameGrade = std::function<void(QImage&)>;
    virtual void setFrameGrade(FrameGrade grade) = 0;

    // Paused: lets go of what reads the item (its open movies, decoders and their pictures),
    // keeping the picture on screen; the next seek or play opens the item again. For a paused
    // preview while an export reads the same movies. Playing, it does nothing.
    virtual void closeReaders() {}
};

}  // namespace platform
