// The microphone list read from `pactl --format=json list sources`: another program's output,
// whatever its version prints. Every microphone listed has an id and a name to show.
#include "FuzzSupport.h"
#include "platform/CaptureDeviceCatalog.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const auto& microphone : platform::microphonesFromPactlJson(fuzz_support::text(data, size))) {
        if (microphone.uniqueID.empty() || microphone.localizedName.empty()) std::abort();
    }
    return 0;
}
