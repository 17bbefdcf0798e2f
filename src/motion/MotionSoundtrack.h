#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Json.h"

namespace motion {

// The music under a film: a built-in track or a sound file the user picked.
struct MotionSoundtrack {
    std::filesystem::path url;
    std::string title;
    double duration = 0;  // seconds of the file's sound
    std::optional<double> beatsPerMinute;  // known for the built-in tracks only

    bool operator==(const MotionSoundtrack&) const = default;
};

// The four built-in tracks, installed beside the program as "music-<name>.m4a".
enum class BundledMusic { sunrise, cafe, horizon, momentum };

inline constexpr std::array kAllBundledMusic{BundledMusic::sunrise, BundledMusic::cafe,
                                             BundledMusic::horizon, BundledMusic::momentum};

std::string_view rawValue(BundledMusic music);
std::optional<BundledMusic> bundledMusic(std::string_view rawValue);
std::string_view title(BundledMusic music);       // "Sunrise", "Café", …
std::string_view detail(BundledMusic music);      // "Upbeat pop", …
std::string_view symbolName(BundledMusic music);  // the icon beside it in the music list
double beatsPerMinute(BundledMusic music);        // 118, 82, 68, 112
// The track's file in the resources folder (at its top or in "Music"); none when missing.
std::optional<std::filesystem::path> url(BundledMusic music);
// The built-in track that `file` is (compared as clean absolute paths), if any.
std::optional<BundledMusic> matchingBundledMusic(const std::filesystem::path& file);

}  // namespace motion
