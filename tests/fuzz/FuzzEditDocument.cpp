// A recording edit document in the session coding; a record that reads back is written again and
// must read back the same.
#include <cstdlib>

#include "FuzzSupport.h"
#include "studio/document/RecordingEditDocument.h"
#include "recorder/RecordingSession.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using recorder::RecordingSession;
    const auto record = RecordingSession::decode<studio::RecordingEditDocument>(fuzz_support::text(data, size));
    if (!record) return 0;
    const auto bytes = RecordingSession::encode(*record);
    if (!bytes) std::abort();
    const auto again = RecordingSession::decode<studio::RecordingEditDocument>(*bytes);
    if (!again || !(*again == *record)) std::abort();
    return 0;
}
