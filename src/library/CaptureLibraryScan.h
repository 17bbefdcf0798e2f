#pragma once

#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "library/CaptureLibraryItem.h"

namespace library {

// Merges the history rows with the recording session folders on disk into Library items: one
// item per session folder (listed in "Recordings" or named by a row), with every row that names
// it, then one item per plain row whose file is still in `historyFolder`, in snapshot order.
// Not sorted. Reads files only and touches no shared state, so it runs on any thread.
//
// `activeSessionPath` is the standardized path of the folder being recorded now, which gets no
// item. A stop request ends the scan with an empty list, never a partial one.
std::vector<CaptureLibraryItem> scanLibrary(
    const std::vector<CaptureLibraryHistorySnapshot>& snapshots,
    const std::filesystem::path& historyFolder, const std::optional<std::string>& activeSessionPath,
    std::stop_token stop = {});

}  // namespace library
