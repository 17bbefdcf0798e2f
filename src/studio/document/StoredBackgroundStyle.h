#pragma once

#include <expected>
#include <string>
#include <variant>
#include <vector>

#include "foundation/JsonCoding.h"

namespace studio {

// A named colour of a backdrop, components 0 ... 1 in sRGB.
struct StoredColor {
    std::string id;
    std::string title;
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    bool operator==(const StoredColor&) const = default;
    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<StoredColor, foundation::json::DecodeError> decode(const foundation::json::ObjectReader& in);
};

// A named gradient; start and end points in unit coordinates of the backdrop.
struct StoredGradient {
    std::string id;
    std::string title;
    std::vector<StoredColor> colors;
    double startX = 0;
    double startY = 0;
    double endX = 0;
    double endY = 0;

    bool operator==(const StoredGradient&) const = default;
    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<StoredGradient, foundation::json::DecodeError> decode(const foundation::json::ObjectReader& in);
};

// The stored backdrop: an object with exactly one case key, {"none": {}}, {"solid": {"_0": colour}},
// {"gradient": {"_0": gradient}} or {"customWallpaper": {"path": text}}.
struct StoredBackgroundStyle {
    struct None {
        bool operator==(const None&) const = default;
    };
    struct CustomWallpaper {
        std::string path;
        bool operator==(const CustomWallpaper&) const = default;
    };
    std::variant<None, StoredColor, StoredGradient, CustomWallpaper> value;

    bool operator==(const StoredBackgroundStyle&) const = default;
    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<StoredBackgroundStyle, foundation::json::DecodeError> decode(
        const foundation::json::ObjectReader& in);
};

}  // namespace studio
