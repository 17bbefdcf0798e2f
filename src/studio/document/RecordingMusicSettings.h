#pragma once

#include <array>
#include <expected>
#include <optional>
#include <string>
#include <utility>

#include "foundation/JsonCoding.h"

// The sound records an edit document keeps: background music, synthesized sound effects, and
// the mix of the recording's own tracks.
namespace studio {

struct RecordingMusicSettings {
    std::string fileName;
    std::string displayName;
    double songStart = 0;
    double volume = 1;
    bool ducksUnderVoice = false;
    bool fades = false;
    std::optional<double> videoStart;
    std::optional<double> videoEnd;

    bool operator==(const RecordingMusicSettings&) const = default;
    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<RecordingMusicSettings, foundation::json::DecodeError> decode(
        const foundation::json::ObjectReader& in);
};

enum class RecordingClickSound { soft, crisp, mechanical };

struct RecordingSoundEffectsSettings {
    bool clicks = false;
    RecordingClickSound clickSound = RecordingClickSound::crisp;
    bool typing = false;
    bool zooms = false;
    double volume = 0.6;

    bool operator==(const RecordingSoundEffectsSettings&) const = default;
    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<RecordingSoundEffectsSettings, foundation::json::DecodeError> decode(
        const foundation::json::ObjectReader& in);
};

struct RecordingAudioMix {
    double volume = 1;
    double voiceVolume = 1;
    double systemVolume = 1;
    bool enhancesVoice = true;
    bool operator==(const RecordingAudioMix&) const = default;
};

}  // namespace studio

template <>
struct foundation::json::EnumNames<studio::RecordingClickSound> {
    using C = studio::RecordingClickSound;
    static constexpr std::array cases{std::pair{C::soft, "soft"}, std::pair{C::crisp, "crisp"},
                                      std::pair{C::mechanical, "mechanical"}};
};
