#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "annotation/editor/StoredBackground.h"
#include "annotation/engine/AnnoShape.h"
#include "annotation/engine/ArrowBinding.h"
#include "foundation/JsonCoding.h"

namespace annotation {

// The marks and look of an edited screenshot, kept beside it as "<file name>.zephyrsnap".
// Documents before version 2 held no editable marks: their "shapes" and "bindings" are not
// read at all. A document without a readable "background" can't be read.
struct AnnotationDocument {
    static constexpr std::int64_t kCurrentVersion = 2;

    std::int64_t version = kCurrentVersion;
    // Informative only: readers find the base file from the screenshot's own name.
    std::string baseImageFileName;
    std::vector<AnnoShape> shapes;
    std::vector<ArrowBinding> bindings;
    StoredBackground background;
    // The marks and look were kept when the program was ended with them unsaved: the picture
    // beside does not hold them, and the editor opens them as edits still to save. Written
    // only when true.
    bool holdsUnsavedEdits = false;

    bool operator==(const AnnotationDocument&) const = default;

    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<AnnotationDocument, foundation::json::DecodeError> decode(
        const foundation::json::ObjectReader& in);
};

// "shot.png" → "shot.png.zephyrsnap", "shot" → "shot.zephyrsnap".
std::filesystem::path annotationDocumentURL(const std::filesystem::path& screenshotURL);

// The screenshot's document, or nothing when it has none that reads: a missing or unreadable
// file and every decoding error count alike and are not reported.
std::optional<AnnotationDocument> readAnnotationDocument(const std::filesystem::path& screenshotURL);

// The compact bytes of the document; fails (touching nothing) when a number is not finite.
std::expected<std::string, foundation::json::EncodeError> encodeAnnotationDocument(
    const AnnotationDocument& document);

}  // namespace annotation
