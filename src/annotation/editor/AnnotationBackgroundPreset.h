#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "annotation/editor/StoredBackground.h"
#include "annotation/editor/look/AnnotationBackgroundSettings.h"
#include "foundation/JsonCoding.h"
#include "foundation/Uuid.h"

namespace annotation {

// A saved look: a name the user gave and the look in its stored form. Within a library ids are
// unique and names are normalized, not empty, at most 48 characters and clash with no other.
struct AnnotationBackgroundPreset {
    static constexpr std::size_t kNameLimit = 48;  // user-perceived characters

    foundation::Uuid id;
    std::string name;
    StoredBackground background;

    // Names compare as Unicode text (canonically equivalent spellings are equal).
    bool operator==(const AnnotationBackgroundPreset& other) const;

    // Blanks and line breaks of any kind collapsed to single spaces and trimmed, composed (NFC),
    // cut after 48 characters; may be empty.
    static std::string normalizedName(std::string_view name);
    // Equal when letter case and accents are ignored, in the collation of the user's locale.
    static bool namesClash(std::string_view a, std::string_view b);
    // The same presets in the same order with unique ids and unique, non-empty, normalized
    // names ("Untitled Preset"; "Dark", "dark 2", "Dàrk 3"). A preset left as it was keeps its
    // stored background untouched; a renamed one is stored again in the current form.
    static std::vector<AnnotationBackgroundPreset> sanitized(std::vector<AnnotationBackgroundPreset> presets);

    // Its wallpaper picture is gone (a built-in one that moved is found again).
    bool isWallpaperMissing() const;

    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<AnnotationBackgroundPreset, foundation::json::DecodeError> decode(
        const foundation::json::ObjectReader& in);
};

// A live look whose style is a wallpaper picture that no longer exists.
bool isWallpaperMissing(const AnnotationBackgroundSettings& settings);
// The look as saved looks are compared: the wallpaper kept only while it is the style, and a
// switched-off blur or border reduced to the default values, so they never make a difference.
AnnotationBackgroundSettings normalizedForPresetComparison(const AnnotationBackgroundSettings& settings);

}  // namespace annotation
