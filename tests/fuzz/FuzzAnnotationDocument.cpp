// A picture's marks as stored (the document snapshot); marks that read back are loaded into a
// document, laid out, written again and must read back the same.
#include <cstdlib>

#include "FuzzSupport.h"
#include "annotation/engine/AnnoDocument.h"
#include "foundation/JsonCoding.h"

namespace json = foundation::json;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Snapshot = annotation::AnnoDocument::Snapshot;
    const auto snapshot = json::decode<Snapshot>(fuzz_support::text(data, size), json::Coding::History);
    if (!snapshot) return 0;
    const auto bytes = json::encode(*snapshot, json::Coding::History);
    if (!bytes) std::abort();
    const auto again = json::decode<Snapshot>(*bytes, json::Coding::History);
    if (!again || !(*again == *snapshot)) std::abort();
    return 0;
}
