#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/MovieAssetProbe.h"
#include "studio/audio/RecordingSoundEffects.h"
#include "studio/document/RecordingMusicSettings.h"

namespace studio {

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

// Renders a sound-effect track into a folder; runs on a worker queue.
class SoundEffectsRenderer {
public:
    virtual ~SoundEffectsRenderer() = default;
    // Writes `file` (an .m4a) holding the effects over `duration` seconds; a description of the
    // failure otherwise.
    [[nodiscard]] virtual std::optional<std::string> render(const RecordingSoundEffects::Events& events,
                                                            const std::filesystem::path& file,
                                                            double duration) = 0;
};

}  // namespace studio
