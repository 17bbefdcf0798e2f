#include "motion/MotionSoundtrack.h"

#include <system_error>

#include "annotation/editor/look/BundledWallpapers.h"

namespace motion {

namespace {

struct MusicRow {
    std::string_view raw, title, detail, symbol;
    double bpm;
};

const MusicRow& row(BundledMusic music) {
    static constexpr MusicRow rows[] = {
        {"sunrise", "Sunrise", "Upbeat pop", "sun.max.fill", 118},
        {"cafe", "Café", "Lo-fi chill", "cup.and.saucer.fill", 82},
        {"horizon", "Horizon", "Calm ambient", "sparkles", 68},
        {"momentum", "Momentum", "Bright and driving", "bolt.fill", 112},
    };
    return rows[int(music)];
}

std::filesystem::path standardized(const std::filesystem::path& file) {
    std::error_code ignored;
    return std::filesystem::absolute(file, ignored).lexically_normal();
}

}  // namespace

std::string_view rawValue(BundledMusic music) { return row(music).raw; }
std::string_view title(BundledMusic music) { return row(music).title; }
std::string_view detail(BundledMusic music) { return row(music).detail; }
std::string_view symbolName(BundledMusic music) { return row(music).symbol; }
double beatsPerMinute(BundledMusic music) { return row(music).bpm; }

std::optional<BundledMusic> bundledMusic(std::string_view raw) {
    for (const BundledMusic music : kAllBundledMusic) {
        if (rawValue(music) == raw) return music;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> url(BundledMusic music) {
    const std::filesystem::path& folder = annotation::BundledWallpapers::resourceFolder();
    const std::string file = "music-" + std::string(rawValue(music)) + ".m4a";
    for (const auto& candidate : {folder / file, folder / "Music" / file}) {
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error)) return candidate;
    }
    return std::nullopt;
}

std::optional<BundledMusic> matchingBundledMusic(const std::filesystem::path& file) {
    const std::filesystem::path wanted = standardized(file);
    for (const BundledMusic music : kAllBundledMusic) {
        if (const auto found = url(music); found && standardized(*found) == wanted) return music;
    }
    return std::nullopt;
}

}  // namespace motion
