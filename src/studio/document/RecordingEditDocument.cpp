#include "studio/document/RecordingEditDocument.h"

namespace studio {

namespace json = foundation::json;

std::optional<ExportAspectPreset> RecordingEditDocument::exportAspectPreset() const {
    if (!exportAspect) return std::nullopt;
    return json::enumFromName<ExportAspectPreset>(*exportAspect);
}

bool RecordingEditDocument::operator==(const RecordingEditDocument& other) const {
    return exportAspect == other.exportAspect && exportSettings == other.exportSettings &&
           json::sameContent(otherFields, other.otherFields);
}

void RecordingEditDocument::encode(json::ObjectWriter& out) const {
    out.setIfPresent("exportAspect", exportAspect);
    out.setIfPresent("exportSettings", exportSettings);
    out.merge(otherFields);
}

std::expected<RecordingEditDocument, json::DecodeError> RecordingEditDocument::decode(
    const json::ObjectReader& in) {
    RecordingEditDocument document;
    document.exportAspect = in.optional<std::string>("exportAspect");
    document.exportSettings = in.optional<VideoCompressionSettings>("exportSettings");
    document.otherFields = in.object();
    document.otherFields.erase("exportAspect");
    document.otherFields.erase("exportSettings");
    return in.finish(document);
}

}  // namespace studio
