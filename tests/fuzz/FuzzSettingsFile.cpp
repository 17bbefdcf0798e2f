// The settings file, read as the program reads it at start; then the readers of the values
// kept from it that come from outside the program's own writing (the remembered areas and the
// stored shortcut).
#include "FuzzSupport.h"
#include "capture/RememberedAreas.h"
#include "foundation/AtomicFile.h"
#include "platform/Defaults.h"
#include "shortcuts/HotkeyShortcut.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& scratch = fuzz_support::scratch();
    const auto file = scratch.root() / "config" / "settings.json";
    if (!foundation::writeFileAtomically(file, fuzz_support::text(data, size))) return 0;
    const platform::Defaults defaults(file);  // reads the file as it starts
    const capture::RememberedAreaDisplay displays[] = {
        {.displayID = 1, .uuid = "A", .size = {1920, 1080}},
        {.displayID = 2, .uuid = "B", .size = {0, 0}},
    };
    (void)capture::loadRememberedAreas(defaults, displays);
    (void)shortcuts::HotkeyShortcut::storedCaptureShortcut(defaults).displayString();
    return 0;
}
