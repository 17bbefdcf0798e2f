#pragma once

#include <expected>
#include <filesystem>
#include <string_view>

#include "foundation/AtomicFile.h"
#include "foundation/JsonCoding.h"
#include "studio/document/VideoCompressionSettings.h"

namespace platform {
class Defaults;
}

namespace studio {

// The user's choices for an animated-image export, stored under "gifExportOptions" as JSON
// data: the size of the movie rendered first, the animation's frame rate and the file kind.
struct GIFExportOptions {
    // The raw value is the frame rate handed to the encoder.
    enum class FrameRate { fps10 = 10, fps15 = 15, fps24 = 24 };
    enum class Kind { gif, apng };

    VideoCompressionResolution resolution = VideoCompressionResolution::p720;
    FrameRate frameRate = FrameRate::fps15;
    Kind kind = Kind::gif;

    friend bool operator==(const GIFExportOptions&, const GIFExportOptions&) = default;

    // The stored options when they decode and their size is 1080p, 720p or 480p; otherwise
    // the defaults (720p, 15, gif), leaving what is stored alone. Main thread.
    [[nodiscard]] static GIFExportOptions load(const platform::Defaults& defaults);
    // Replaces what is stored. Main thread.
    void save(platform::Defaults& defaults) const;

    // The movie rendered before the encode: silent H.264 in a QuickTime file at 30 frames a
    // second in the options' size, without motion blur, whatever the movie export's settings.
    [[nodiscard]] VideoCompressionSettings movieSettings() const;

    // A new name "GIF-<UUID>.gif" (".png" for apng) in a "Kestrelcapture" folder of the
    // process's private temporary folder. Creates the private folder if it isn't there yet,
    // but not the "Kestrelcapture" folder. Any thread.
    [[nodiscard]] static std::expected<std::filesystem::path, foundation::FileError>
    temporaryOutputURL(Kind kind);

    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<GIFExportOptions, foundation::json::DecodeError> decode(
        const foundation::json::ObjectReader& in);
};

// "gif" or "apng".
std::string_view rawValue(GIFExportOptions::Kind kind);
// "gif" or "png".
std::string_view fileExtension(GIFExportOptions::Kind kind);

}  // namespace studio

template <>
struct foundation::json::EnumNames<studio::GIFExportOptions::Kind> {
    static constexpr std::array cases{std::pair{studio::GIFExportOptions::Kind::gif, "gif"},
                                      std::pair{studio::GIFExportOptions::Kind::apng, "apng"}};
};
