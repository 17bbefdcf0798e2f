#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "annotation/editor/CodableSwatch.h"
#include "foundation/JsonCoding.h"
#include "studio/document/StoredBackgroundStyle.h"

// The stored form of a screenshot's look, written inside annotation documents, the saved looks
// and the remembered look. Every record lists its keys in member order; absent optionals are
// left out; enumeration texts are kept as read and given meaning where the look is rebuilt.

namespace annotation {

// The backdrop and its colours are stored alike by screenshots and recordings: one record serves
// both documents.
using StoredColor = studio::StoredColor;
using StoredGradient = studio::StoredGradient;
using StoredBackgroundStyle = studio::StoredBackgroundStyle;

struct StoredCameraSettings {
    std::optional<std::int64_t> projectionVersion;
    double panX = 0;
    double panY = 0;
    double tiltXDegrees = 0;
    double tiltYDegrees = 0;
    double rotationXDegrees = 0;
    double rotationYDegrees = 0;
    double rollDegrees = 0;
    double fieldOfViewDegrees = 0;
    double zoom = 1;

    bool operator==(const StoredCameraSettings&) const = default;
    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<StoredCameraSettings, foundation::json::DecodeError> decode(
        const foundation::json::ObjectReader& in);
};

struct StoredProgressiveBlurSettings {
    bool isEnabled = false;
    std::optional<std::string> edgeMode;
    std::string mode;
    double strength = 0;
    double falloff = 0;
    std::optional<double> focusSize;
    double focusX = 0;
    double focusY = 0;
    double directionDegrees = 0;
    std::optional<bool> isBokehEnabled;  // written as false, never used

    bool operator==(const StoredProgressiveBlurSettings&) const = default;
    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<StoredProgressiveBlurSettings, foundation::json::DecodeError> decode(
        const foundation::json::ObjectReader& in);
};

struct StoredScreenshotBorder {
    bool isEnabled = false;
    CodableSwatch color;
    double thickness = 0;
    double opacity = 0;

    bool operator==(const StoredScreenshotBorder&) const = default;
    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<StoredScreenshotBorder, foundation::json::DecodeError> decode(
        const foundation::json::ObjectReader& in);
};

struct StoredWatermarkColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    bool operator==(const StoredWatermarkColor&) const = default;
    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<StoredWatermarkColor, foundation::json::DecodeError> decode(
        const foundation::json::ObjectReader& in);
};

struct StoredWatermark {
    bool isEnabled = false;
    std::string text;
    double density = 0;
    double fontSize = 0;
    double rotationDegrees = 0;
    double opacity = 0;
    StoredWatermarkColor color;

    bool operator==(const StoredWatermark&) const = default;
    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<StoredWatermark, foundation::json::DecodeError> decode(
        const foundation::json::ObjectReader& in);
};

struct StoredBackground {
    StoredBackgroundStyle style;
    double padding = 0;
    double cornerRadius = 0;
    double shadow = 0;
    std::optional<std::string> shadowStyle;
    std::string aspectRatio = "auto";
    std::string alignment = "center";
    std::optional<std::string> customWallpaperPath;
    std::optional<StoredCameraSettings> camera;
    std::optional<StoredProgressiveBlurSettings> progressiveBlur;
    std::optional<StoredScreenshotBorder> border;
    std::optional<StoredWatermark> watermark;
    std::optional<double> backdropBlur;
    std::optional<double> backdropGrain;
    std::optional<std::string> windowFrame;
    std::optional<bool> windowFrameIsDark;
    std::optional<std::string> windowFrameTone;
    std::optional<std::string> browserAddress;

    bool operator==(const StoredBackground&) const = default;
    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<StoredBackground, foundation::json::DecodeError> decode(
        const foundation::json::ObjectReader& in);
};

}  // namespace annotation
