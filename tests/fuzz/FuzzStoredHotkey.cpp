// The stored capture shortcut's bytes; a shortcut that reads back is shown and re-encoded, and
// must read back the same.
#include <cstdlib>

#include "FuzzSupport.h"
#include "shortcuts/HotkeyShortcut.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto shortcut = shortcuts::HotkeyShortcut::decodeJSON(fuzz_support::text(data, size));
    if (!shortcut) return 0;
    (void)shortcut->displayString();
    const auto again = shortcuts::HotkeyShortcut::decodeJSON(shortcut->encodedJSON());
    if (!again || *again != *shortcut) std::abort();
    return 0;
}
