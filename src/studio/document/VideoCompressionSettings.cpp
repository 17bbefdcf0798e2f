#include "studio/document/VideoCompressionSettings.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace studio {

namespace json = foundation::json;

std::string_view rawValue(VideoExportContainer container) { return json::enumName(container); }

std::string_view fileExtension(VideoExportContainer container) {
    return container == VideoExportContainer::mov ? "mov" : "mp4";
}

std::optional<VideoExportContainer> containerForExtension(std::string_view extension) {
    std::string upper(extension);
    std::ranges::transform(upper, upper.begin(), [](unsigned char c) { return std::toupper(c); });
    return json::enumFromName<VideoExportContainer>(upper);
}

bool VideoCompressionSettings::operator==(const VideoCompressionSettings& other) const {
    return container == other.container && json::sameContent(otherFields, other.otherFields);
}

void VideoCompressionSettings::encode(json::ObjectWriter& out) const {
    out.setIfPresent("container", container);
    out.merge(otherFields);
}

std::expected<VideoCompressionSettings, json::DecodeError> VideoCompressionSettings::decode(
    const json::ObjectReader& in) {
    VideoCompressionSettings settings;
    settings.container = in.optional<VideoExportContainer>("container");
    settings.otherFields = in.object();
    settings.otherFields.erase("container");
    return in.finish(settings);
}

}  // namespace studio
