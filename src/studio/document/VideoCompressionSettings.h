#pragma once

#include <optional>
#include <string_view>

#include "foundation/JsonCoding.h"

namespace studio {

// The container of an exported movie. The file's extension is the raw value in lower case.
enum class VideoExportContainer { mov, mp4 };

std::string_view rawValue(VideoExportContainer container);  // "MOV", "MP4"
std::string_view fileExtension(VideoExportContainer container);  // "mov", "mp4"
// From a file extension, without regard to case; an extension that names neither gives none.
std::optional<VideoExportContainer> containerForExtension(std::string_view extension);

// The settings of a video export. Only the container is read here; the other settings are
// kept as they were stored, so a settings record read and written back loses nothing and two
// records compare over all their fields.
struct VideoCompressionSettings {
    std::optional<VideoExportContainer> container;
    foundation::json::Value otherFields = foundation::json::Value::object();

    bool operator==(const VideoCompressionSettings& other) const;

    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<VideoCompressionSettings, foundation::json::DecodeError> decode(
        const foundation::json::ObjectReader& in);
};

}  // namespace studio

template <>
struct foundation::json::EnumNames<studio::VideoExportContainer> {
    static constexpr std::array cases{std::pair{studio::VideoExportContainer::mov, "MOV"},
                                      std::pair{studio::VideoExportContainer::mp4, "MP4"}};
};
