#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "motion/MotionPlan.h"

namespace motion {

// A screenshot's Motion as kept in "Motion/<24 hex digits>.json" of the data folder: the plan
// without its shot ids and beat, and the music settings. One JSON object with no version;
// every key is required but `holdsStill` of a shot, `musicPath` and `musicTitle`, an unknown
// case name reads as its field's default, and a shot's focus, zoom and hold and a card's
// length are held to what the inspector allows.
struct StoredMotion {
    MotionPlan plan;  // read back with new shot ids and no beat
    std::optional<std::string> musicPath;
    std::optional<std::string> musicTitle;
    double musicVolume = 0.8;
    bool musicFades = true;
    double musicStart = 0;
    bool keepsToBeat = true;

    bool operator==(const StoredMotion&) const = default;
};

// The compact JSON of `motion`; fails (with the reason) on a number that is not finite, so a
// damaged plan never replaces a good file.
std::expected<std::string, std::string> encodeStoredMotion(const StoredMotion& motion);
// None when the text is no JSON object, a required key is missing or a value has the wrong
// type.
std::optional<StoredMotion> decodeStoredMotion(std::string_view text);

// "<dataFolder>/Motion/<hex>.json": the first 12 bytes of the SHA-256 of the screenshot's path
// (made clean of "." and ".." parts, as bytes) in lower-case hexadecimal.
std::filesystem::path storedMotionURL(const std::filesystem::path& dataFolder,
                                      const std::filesystem::path& screenshot);

// Where a stored Motion that can't be read is kept before a new one replaces it: beside it,
// "<its name>-unreadable-<16 hex digits of its bytes' SHA-256>.json", so the same damaged
// content is kept once however often it is met.
std::filesystem::path unreadableStoredMotionURL(const std::filesystem::path& stored,
                                                std::string_view bytes);

}  // namespace motion
