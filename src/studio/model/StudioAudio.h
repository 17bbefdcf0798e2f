#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/MovieAssetProbe.h"
#include "studio/document/RecordingMusicSettings.h"
#include "studio/zoom/ZoomCue.h"

namespace recorder {
struct PointerCaptureFile;
}

namespace studio {

// Which of the recording's sound tracks a track is: a mono track is the microphone.
enum class RecordingAudioSource { voice, system };
RecordingAudioSource audioSource(int channels);

// The gain of a recorded track: master m (1 when not finite, else 0 … 2) times the source's
// volume s (m when s is not finite, 0 when negative, at most 2), never above 4.
float recordedTrackGain(const RecordingAudioMix& mix, RecordingAudioSource source);
// The sound-effect track's volume: 0 … 1, 0 for NaN.
float effectsTrackVolume(double volume);

// An audio file that replaces the recording's sound.
struct RecordingReplacementAudio {
    std::filesystem::path url;
    std::string displayName;
    platform::MovieAssetFacts facts;
    double duration = 0;
    bool operator==(const RecordingReplacementAudio&) const = default;
};

// Background music with its settings.
struct RecordingBackgroundMusic {
    std::filesystem::path url;
    RecordingMusicSettings settings;
    platform::MovieAssetFacts facts;
    double duration = 0;
    bool operator==(const RecordingBackgroundMusic&) const = default;
};

// The rendered sound-effect track in use.
struct RecordingSoundEffectsFile {
    std::filesystem::path url;
    platform::MovieAssetTrack track;
};

// The moments a sound-effect track is made from (source seconds); equal field by field.
struct RecordingSoundEffectsEvents {
    std::vector<double> clickDowns;
    std::vector<double> clickUps;
    std::vector<double> keys;
    std::vector<double> zoomIns;
    std::vector<double> zoomOuts;
    RecordingClickSound clickSound = RecordingClickSound::crisp;

    bool operator==(const RecordingSoundEffectsEvents&) const = default;

    // Presses when `clicks`, keystrokes when `typing`, the starts and ends of enabled zooms
    // when `zooms`; each list empty when its switch is off.
    static RecordingSoundEffectsEvents make(const recorder::PointerCaptureFile& pointer,
                                            const std::vector<zoom::ZoomCue>& cues,
                                            const RecordingSoundEffectsSettings& settings);
};

// Renders a sound-effect track into a folder; runs on a worker queue.
class SoundEffectsRenderer {
public:
    virtual ~SoundEffectsRenderer() = default;
    // Writes `file` (an .m4a) holding the effects over `duration` seconds; a description of the
    // failure otherwise.
    [[nodiscard]] virtual std::optional<std::string> render(const RecordingSoundEffectsEvents& events,
                                                            const std::filesystem::path& file,
                                                            double duration) = 0;
};

}  // namespace studio
