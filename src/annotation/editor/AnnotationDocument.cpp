#include "annotation/editor/AnnotationDocument.h"

#include "foundation/AtomicFile.h"

namespace annotation {

namespace json = foundation::json;

void AnnotationDocument::encode(json::ObjectWriter& out) const {
    out.set("version", version)
        .set("baseImageFileName", baseImageFileName)
        .set("shapes", shapes)
        .set("bindings", bindings)
        .set("background", background);
    if (holdsUnsavedEdits) out.set("unsavedEdits", true);
}

std::expected<AnnotationDocument, json::DecodeError> AnnotationDocument::decode(
    const json::ObjectReader& in) {
    AnnotationDocument document;
    document.version = in.value<std::int64_t>("version", 1);
    document.baseImageFileName = in.value<std::string>("baseImageFileName", {});
    document.background = in.required<StoredBackground>("background");
    if (document.version >= 2) {
        document.shapes = in.value<std::vector<AnnoShape>>("shapes", {});
        document.bindings = in.value<std::vector<ArrowBinding>>("bindings", {});
    }
    document.holdsUnsavedEdits = in.value<bool>("unsavedEdits", false);
    return in.finish(std::move(document));
}

std::filesystem::path annotationDocumentURL(const std::filesystem::path& screenshotURL) {
    std::filesystem::path url = screenshotURL;
    url += ".zephyrsnap";
    return url;
}

std::optional<AnnotationDocument> readAnnotationDocument(const std::filesystem::path& screenshotURL) {
    auto bytes = foundation::readFile(annotationDocumentURL(screenshotURL));
    if (!bytes) return std::nullopt;
    auto document = json::decode<AnnotationDocument>(*bytes, json::Coding::History);
    if (!document) return std::nullopt;
    return std::move(*document);
}

std::expected<std::string, json::EncodeError> encodeAnnotationDocument(
    const AnnotationDocument& document) {
    return json::encode(document, json::Coding::History);
}

}  // namespace annotation
