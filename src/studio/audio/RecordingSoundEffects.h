#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "platform/AudioFileWriter.h"
#include "recorder/PointerCaptureFile.h"
#include "studio/document/RecordingMusicSettings.h"
#include "studio/zoom/ZoomCue.h"

namespace studio {

// Synthesized sounds laid under a recording: clicks for pointer presses and releases, key taps
// for keystrokes and whooshes for zooms, each made in code from damped sines and filtered
// noise, varied a little per event by a seeded generator so the same events always give the
// same samples. 44.1 kHz mono; times are seconds of recording time.
namespace RecordingSoundEffects {

inline constexpr int sampleRate = 44100;
inline constexpr std::uint64_t seed = 0x5EED;

// SplitMix64: each draw steps the state by the golden-ratio increment and mixes it.
class Generator {
public:
    explicit Generator(std::uint64_t state) : m_state(state) {}
    // Steps the state without producing a value.
    void advance() { m_state += increment; }
    std::uint64_t next();
    // [0, 1)
    double unit() { return double(next() >> 11) * 0x1.0p-53; }
    // [−1, 1)
    double signedUnit() { return 2 * unit() - 1; }
    [[nodiscard]] std::uint64_t state() const { return m_state; }

    static constexpr std::uint64_t increment = 0x9E3779B97F4A7C15ull;

private:
    std::uint64_t m_state;
};

struct Events {
    std::vector<double> clickDowns;
    std::vector<double> clickUps;
    std::vector<double> keys;
    std::vector<double> zoomIns;
    std::vector<double> zoomOuts;
    RecordingClickSound clickSound = RecordingClickSound::crisp;

    bool operator==(const Events&) const = default;
    [[nodiscard]] bool isEmpty() const;

    Events() = default;
    // The sounds a recording asks for: presses and keystrokes of the capture, and the zooms
    // in effect (none while zooming is off), as far as the settings switch them on.
    Events(const recorder::PointerCaptureFile& pointerCapture, std::span<const zoom::ZoomCue> zoomCues,
           const RecordingSoundEffectsSettings& settings);
};

// 2205 samples (50 ms); a release is 1.18 times higher and quieter.
std::vector<float> click(RecordingClickSound sound, bool isDown, Generator& generator);
// 2646 samples (60 ms).
std::vector<float> keyTap(Generator& generator);
// About 0.41 … 0.49 s; rising for a zoom in.
std::vector<float> whoosh(bool rising, Generator& generator);
// Scaled so the largest magnitude is `peak`; silence stays as it is.
std::vector<float> normalized(std::vector<float> samples, float peak);

// The whole effects track of `duration` seconds (at least one sample), soft-clipped above 0.8.
std::vector<float> renderSamples(const Events& events, double duration);

// Writes the track as AAC 44.1 kHz mono 96 kbit/s to `file` (".m4a"), replacing any file
// there, in chunks of at most 32768 frames. The encoder is the caller's, so the Studio and the
// session renderer each write with the one they were given.
std::expected<void, platform::MovieWriteError> render(const Events& events, const std::filesystem::path& file,
                                                      double duration, platform::AudioFileWriterFactory& writers);

// Deletes every "sound-effects-" file in `folder` except `keeping`; never fails. A folder that
// can't be listed whole is left as it is.
void removeStaleFiles(const std::filesystem::path& folder, const std::optional<std::filesystem::path>& keeping);

}  // namespace RecordingSoundEffects

}  // namespace studio
