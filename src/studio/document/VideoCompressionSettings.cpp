#include "studio/document/VideoCompressionSettings.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <tuple>

namespace studio {

namespace json = foundation::json;

namespace {

using Settings = VideoCompressionSettings;

const std::tuple kCompressionFields{json::Field{"quality", &Settings::quality},
                         json::Field{"speed", &Settings::speed},
                         json::Field{"codec", &Settings::codec},
                         json::Field{"resolution", &Settings::resolution},
                         json::Field{"removeAudio", &Settings::removeAudio},
                         json::Field{"container", &Settings::container},
                         json::Field{"frameRate", &Settings::frameRate},
                         json::Field{"motionBlurEnabled", &Settings::motionBlurEnabled}};

}  // namespace

std::string_view rawValue(VideoExportContainer container) { return json::enumName(container); }

std::string_view fileExtension(VideoExportContainer container) {
    return container == VideoExportContainer::mov ? "mov" : "mp4";
}

std::optional<VideoExportContainer> containerForExtension(std::string_view extension) {
    std::string upper(extension);
    std::ranges::transform(upper, upper.begin(), [](unsigned char c) { return std::toupper(c); });
    return json::enumFromName<VideoExportContainer>(upper);
}

int framesPerSecond(VideoExportFrameRate rate) { return rate == VideoExportFrameRate::fps30 ? 30 : 60; }

bool VideoCompressionSettings::operator==(const VideoCompressionSettings& other) const {
    return quality == other.quality && speed == other.speed && codec == other.codec &&
           resolution == other.resolution && removeAudio == other.removeAudio &&
           container == other.container && effectiveFrameRate() == other.effectiveFrameRate() &&
           effectiveMotionBlurEnabled() == other.effectiveMotionBlurEnabled();
}

void VideoCompressionSettings::encode(json::ObjectWriter& out) const {
    json::encodeFields(out, *this, kCompressionFields);
}

std::expected<VideoCompressionSettings, json::DecodeError> VideoCompressionSettings::decode(
    const json::ObjectReader& in) {
    return json::decodeFields<VideoCompressionSettings>(in, kCompressionFields);
}

}  // namespace studio
