#pragma once

#include <optional>
#include <string>

#include "foundation/JsonCoding.h"
#include "studio/document/VideoCompressionSettings.h"

namespace studio {

// The aspect of an export.
enum class ExportAspectPreset { original, wide16x9, vertical9x16, square, portrait4x5 };

// The Studio's saved edits of one recording ("edit.json", and the autosaved "edit.draft.json").
// The session folder reads the export aspect and settings; every other field is carried as
// stored, so the draft test compares whole documents and a rewrite keeps what it doesn't know.
struct RecordingEditDocument {
    std::optional<std::string> exportAspect;  // the raw value of an ExportAspectPreset
    std::optional<VideoCompressionSettings> exportSettings;
    foundation::json::Value otherFields = foundation::json::Value::object();

    bool operator==(const RecordingEditDocument& other) const;

    // The preset the stored aspect names; none when absent or unknown.
    std::optional<ExportAspectPreset> exportAspectPreset() const;

    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<RecordingEditDocument, foundation::json::DecodeError> decode(
        const foundation::json::ObjectReader& in);
};

}  // namespace studio

template <>
struct foundation::json::EnumNames<studio::ExportAspectPreset> {
    static constexpr std::array cases{std::pair{studio::ExportAspectPreset::original, "original"},
                                      std::pair{studio::ExportAspectPreset::wide16x9, "wide16x9"},
                                      std::pair{studio::ExportAspectPreset::vertical9x16, "vertical9x16"},
                                      std::pair{studio::ExportAspectPreset::square, "square"},
                                      std::pair{studio::ExportAspectPreset::portrait4x5, "portrait4x5"}};
};
