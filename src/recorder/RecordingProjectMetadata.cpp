#include "recorder/RecordingProjectMetadata.h"

#include <QString>

namespace recorder {

namespace json = foundation::json;
using foundation::Date;

std::optional<std::string> RecordingProjectMetadata::trimmedDisplayName() const {
    if (!displayName) return std::nullopt;
    const QString trimmed = QString::fromStdString(*displayName).trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed.toStdString();
}

void RecordingProjectMetadata::encode(json::ObjectWriter& out) const {
    out.setIfPresent("version", version)
        .setIfPresent("displayName", displayName)
        .setIfPresent("savedAt", savedAt)
        .setIfPresent("lastOpenedAt", lastOpenedAt);
}

std::expected<RecordingProjectMetadata, json::DecodeError> RecordingProjectMetadata::decode(
    const json::ObjectReader& in) {
    RecordingProjectMetadata metadata;
    metadata.version = in.optional<std::int64_t>("version");
    metadata.displayName = in.optional<std::string>("displayName");
    metadata.savedAt = in.optional<Date>("savedAt");
    metadata.lastOpenedAt = in.optional<Date>("lastOpenedAt");
    return in.finish(metadata);
}

}  // namespace recorder
