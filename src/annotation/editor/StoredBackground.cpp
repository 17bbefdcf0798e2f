#include "annotation/editor/StoredBackground.h"

#include <array>
#include <string_view>
#include <tuple>

namespace annotation {

namespace json = foundation::json;

namespace {

using Camera = StoredCameraSettings;
constexpr std::tuple kCameraFields{
    json::Field{"projectionVersion", &Camera::projectionVersion},
    json::Field{"panX", &Camera::panX},
    json::Field{"panY", &Camera::panY},
    json::Field{"tiltXDegrees", &Camera::tiltXDegrees},
    json::Field{"tiltYDegrees", &Camera::tiltYDegrees},
    json::Field{"rotationXDegrees", &Camera::rotationXDegrees},
    json::Field{"rotationYDegrees", &Camera::rotationYDegrees},
    json::Field{"rollDegrees", &Camera::rollDegrees},
    json::Field{"fieldOfViewDegrees", &Camera::fieldOfViewDegrees},
    json::Field{"zoom", &Camera::zoom},
};

using Blur = StoredProgressiveBlurSettings;
constexpr std::tuple kBlurFields{
    json::Field{"isEnabled", &Blur::isEnabled},
    json::Field{"edgeMode", &Blur::edgeMode},
    json::Field{"mode", &Blur::mode},
    json::Field{"strength", &Blur::strength},
    json::Field{"falloff", &Blur::falloff},
    json::Field{"focusSize", &Blur::focusSize},
    json::Field{"focusX", &Blur::focusX},
    json::Field{"focusY", &Blur::focusY},
    json::Field{"directionDegrees", &Blur::directionDegrees},
    json::Field{"isBokehEnabled", &Blur::isBokehEnabled},
};

using Border = StoredScreenshotBorder;
constexpr std::tuple kBorderFields{
    json::Field{"isEnabled", &Border::isEnabled},
    json::Field{"color", &Border::color},
    json::Field{"thickness", &Border::thickness},
    json::Field{"opacity", &Border::opacity},
};

using MarkColor = StoredWatermarkColor;
constexpr std::tuple kMarkColorFields{
    json::Field{"red", &MarkColor::red},
    json::Field{"green", &MarkColor::green},
    json::Field{"blue", &MarkColor::blue},
    json::Field{"alpha", &MarkColor::alpha},
};

using Mark = StoredWatermark;
constexpr std::tuple kMarkFields{
    json::Field{"isEnabled", &Mark::isEnabled},
    json::Field{"text", &Mark::text},
    json::Field{"density", &Mark::density},
    json::Field{"fontSize", &Mark::fontSize},
    json::Field{"rotationDegrees", &Mark::rotationDegrees},
    json::Field{"opacity", &Mark::opacity},
    json::Field{"color", &Mark::color},
};

using Back = StoredBackground;
constexpr std::tuple kBackgroundFields{
    json::Field{"style", &Back::style},
    json::Field{"padding", &Back::padding},
    json::Field{"cornerRadius", &Back::cornerRadius},
    json::Field{"shadow", &Back::shadow},
    json::Field{"shadowStyle", &Back::shadowStyle},
    json::Field{"aspectRatio", &Back::aspectRatio},
    json::Field{"alignment", &Back::alignment},
    json::Field{"customWallpaperPath", &Back::customWallpaperPath},
    json::Field{"camera", &Back::camera},
    json::Field{"progressiveBlur", &Back::progressiveBlur},
    json::Field{"border", &Back::border},
    json::Field{"watermark", &Back::watermark},
    json::Field{"backdropBlur", &Back::backdropBlur},
    json::Field{"backdropGrain", &Back::backdropGrain},
    json::Field{"windowFrame", &Back::windowFrame},
    json::Field{"windowFrameIsDark", &Back::windowFrameIsDark},
    json::Field{"windowFrameTone", &Back::windowFrameTone},
    json::Field{"browserAddress", &Back::browserAddress},
};

}  // namespace

void Camera::encode(json::ObjectWriter& out) const { json::encodeFields(out, *this, kCameraFields); }
std::expected<Camera, json::DecodeError> Camera::decode(const json::ObjectReader& in) {
    return json::decodeFields<Camera>(in, kCameraFields);
}

void Blur::encode(json::ObjectWriter& out) const { json::encodeFields(out, *this, kBlurFields); }
std::expected<Blur, json::DecodeError> Blur::decode(const json::ObjectReader& in) {
    return json::decodeFields<Blur>(in, kBlurFields);
}

void Border::encode(json::ObjectWriter& out) const { json::encodeFields(out, *this, kBorderFields); }
std::expected<Border, json::DecodeError> Border::decode(const json::ObjectReader& in) {
    return json::decodeFields<Border>(in, kBorderFields);
}

void MarkColor::encode(json::ObjectWriter& out) const {
    json::encodeFields(out, *this, kMarkColorFields);
}
std::expected<MarkColor, json::DecodeError> MarkColor::decode(const json::ObjectReader& in) {
    return json::decodeFields<MarkColor>(in, kMarkColorFields);
}

void Mark::encode(json::ObjectWriter& out) const { json::encodeFields(out, *this, kMarkFields); }
std::expected<Mark, json::DecodeError> Mark::decode(const json::ObjectReader& in) {
    return json::decodeFields<Mark>(in, kMarkFields);
}

void Back::encode(json::ObjectWriter& out) const {
    json::encodeFields(out, *this, kBackgroundFields);
}
std::expected<Back, json::DecodeError> Back::decode(const json::ObjectReader& in) {
    return json::decodeFields<Back>(in, kBackgroundFields);
}

}  // namespace annotation
