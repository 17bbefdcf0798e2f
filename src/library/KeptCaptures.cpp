#include "library/KeptCaptures.h"

#include <string>

#include "foundation/FileOps.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/TempFolder.h"
#include "library/ScreenshotExport.h"

namespace library {

namespace fs = std::filesystem;

fs::path keptCapturesFolder() { return foundation::storageRoot() / "Kept Captures"; }

fs::path keepCaptureSafe(const fs::path& file) {
    const auto temporary = foundation::privateTempFolder();
    if (!temporary || !foundation::isInside(file, *temporary)) return file;

    const fs::path folder = keptCapturesFolder();
    // Nothing else is left to hold it: the temporary folder keeps it past the exit.
    const auto keepInTemporaryFolder = [&file](const std::string& reason) {
        foundation::log::notice("Couldn't keep a capture in the storage folder (" + reason +
                                "); it stays at " + file.string() + " until the next launch");
        foundation::keepAtExit(file);
        return file;
    };
    if (const auto error = foundation::createPrivateFolders(folder)) {
        return keepInTemporaryFolder(error.message());
    }
    const fs::path destination = uniqueFileURL(file.filename().string(), folder);
    // Across file systems the temporary file is removed only once the copy is whole.
    if (auto moved = foundation::moveFile(file, destination); !moved) {
        return keepInTemporaryFolder(moved.error().description);
    }
    return destination;
}

}  // namespace library
