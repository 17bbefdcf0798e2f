#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/JsonCoding.h"

namespace recorder {

// "project.json" in a session folder: what the user did with the recording as a project. Every
// field is optional; a missing, unreadable or damaged file reads as a record with none of them.
struct RecordingProjectMetadata {
    std::optional<std::int64_t> version;  // 1 on every write; readers don't look at it
    std::optional<std::string> displayName;
    std::optional<foundation::Date> savedAt;
    std::optional<foundation::Date> lastOpenedAt;

    bool operator==(const RecordingProjectMetadata&) const = default;

    // The stored name trimmed of white space and line breaks, when anything is left of it.
    std::optional<std::string> trimmedDisplayName() const;

    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<RecordingProjectMetadata, foundation::json::DecodeError> decode(
        const foundation::json::ObjectReader& in);
};

}  // namespace recorder
