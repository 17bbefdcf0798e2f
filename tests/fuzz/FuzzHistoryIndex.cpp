// The Library's index file ("history.json"), read as the program reads it at start, and the
// names it gives its rows.
#include "FuzzSupport.h"
#include "foundation/AtomicFile.h"
#include "library/ScreenshotHistoryStore.h"
#include "platform/fake/FakeMovieReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::scratch();
    const auto index = library::ScreenshotHistoryStore::indexURL();
    std::filesystem::create_directories(index.parent_path());
    if (!foundation::writeFileAtomically(index, fuzz_support::text(data, size))) return 0;
    static platform::FakeMovieReader movies;
    const library::ScreenshotHistoryStore store(movies);  // reads the index as it starts
    for (const auto& item : store.items()) (void)store.displayName(item.fileURL());
    return 0;
}
