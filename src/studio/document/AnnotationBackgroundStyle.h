#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "studio/document/StoredBackgroundStyle.h"

namespace studio {

// A point in unit coordinates (0 ... 1 across and down); compared exactly.
struct UnitPoint {
    double x = 0;
    double y = 0;
    bool operator==(const UnitPoint&) const = default;
};

struct BackdropGradient {
    std::string id;
    std::string title;
    std::vector<StoredColor> colors;
    UnitPoint startPoint;
    UnitPoint endPoint;
    bool operator==(const BackdropGradient&) const = default;
};

struct AnnotationCustomWallpaper {
    std::filesystem::path url;  // the wallpaper image's file
    bool operator==(const AnnotationCustomWallpaper&) const = default;
};

// The live backdrop behind a screenshot card or a Studio card. The content is shared and never
// changed, so copying a look (the renderer does for every frame) allocates nothing.
class AnnotationBackgroundStyle {
public:
    struct None {
        bool operator==(const None&) const = default;
    };
    using Value = std::variant<None, StoredColor, BackdropGradient, AnnotationCustomWallpaper>;

    AnnotationBackgroundStyle() = default;
    AnnotationBackgroundStyle(None) {}
    AnnotationBackgroundStyle(StoredColor color) : m_value(std::make_shared<const Value>(std::move(color))) {}
    AnnotationBackgroundStyle(BackdropGradient gradient)
        : m_value(std::make_shared<const Value>(std::move(gradient))) {}
    AnnotationBackgroundStyle(AnnotationCustomWallpaper wallpaper)
        : m_value(std::make_shared<const Value>(std::move(wallpaper))) {}

    const Value& value() const;
    bool isNone() const { return std::holds_alternative<None>(value()); }
    bool operator==(const AnnotationBackgroundStyle& other) const {
        return m_value == other.m_value || value() == other.value();
    }

private:
    std::shared_ptr<const Value> m_value;  // null for none
};

// The wallpapers and gradients the program ships. Wallpaper images are files named
// "wallpaper-<id>.jpg" in the resource folder or its "Wallpapers" folder.
struct BundledWallpapers {
    struct Wallpaper {
        std::string id;
        std::string title;
    };
    std::filesystem::path resourceFolder;
    std::vector<Wallpaper> wallpapers;
    std::vector<BackdropGradient> gradients;

    // Where a stored wallpaper's image is found now: the file itself when it exists, else a
    // built-in wallpaper's present image when the name says it is one (a built-in one is stored
    // by its name alone), else the path unchanged.
    std::filesystem::path resolvedURL(const std::filesystem::path& url) const;
    // The backdrop of a built-in wallpaper, none when its image is not shipped.
    std::optional<AnnotationBackgroundStyle> builtInWallpaper(const std::string& id) const;
};

AnnotationBackgroundStyle backgroundFromStored(const StoredBackgroundStyle& stored, const BundledWallpapers& bundled);
// A wallpaper the program ships is stored by its name alone (foundation::storedFilePath), so a
// look survives the program moving.
StoredBackgroundStyle storedBackground(const AnnotationBackgroundStyle& style);

}  // namespace studio
