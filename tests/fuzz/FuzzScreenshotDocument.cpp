// The annotation document beside an edited screenshot ("shot.png.zephyrsnap"): marks and look.
// A document that reads back is written again and must read back the same.
#include <cstdlib>

#include "FuzzSupport.h"
#include "annotation/editor/AnnotationDocument.h"
#include "foundation/JsonCoding.h"

namespace json = foundation::json;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using annotation::AnnotationDocument;
    const auto document =
        json::decode<AnnotationDocument>(fuzz_support::text(data, size), json::Coding::History);
    if (!document) return 0;
    const auto bytes = annotation::encodeAnnotationDocument(*document);
    if (!bytes) return 0;  // a number the document can't hold is refused, not written
    const auto again = json::decode<AnnotationDocument>(*bytes, json::Coding::History);
    if (!again || !(*again == *document)) std::abort();
    return 0;
}
