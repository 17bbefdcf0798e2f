#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "foundation/AtomicFile.h"
#include "foundation/BackgroundTask.h"

namespace foundation {

// Moves a file to `to`, replacing what is there. Across file systems the file is copied beside
// `to` first and renamed into place, so `to` is never left half written; the source is removed
// only after that succeeded. A file moved into the storage root is 0600 there.
[[nodiscard]] std::expected<void, FileError> moveFile(const std::filesystem::path& from,
                                                      const std::filesystem::path& to);

// Copies a regular file to `to`, which must not exist yet. The copy is made in a hidden file
// beside `to`, flushed to disk and only then given its name, so a failure (a full disk) leaves
// nothing at `to` and no part anywhere. `mode` sets the copy's permissions; by default it
// keeps the source's, except in the storage root, where a copy is 0600 (Paths.h). A cancelled
// `cancel` stops the copy between pieces of a few megabytes (ECANCELED), leaving nothing.
[[nodiscard]] std::expected<void, FileError> copyFile(
    const std::filesystem::path& from, const std::filesystem::path& to,
    std::optional<std::filesystem::perms> mode = std::nullopt, const CancellationToken& cancel = {});

// Makes `path` hold at least `bytes` of the disk, allocated without being written, so the room
// is there when a later write needs it on a disk that filled meanwhile; a file holding as much
// or more is left as it is. A new file gets newFileMode's permissions. When the disk can't
// give that much (ENOSPC), what the file held before stays held.
[[nodiscard]] std::expected<void, FileError> reserveFileSpace(const std::filesystem::path& path,
                                                              std::uintmax_t bytes);

// Where a folder dialog for `wanted` opens: `wanted` when it is a folder, else the nearest
// folder above it that exists (a save folder not made yet), else `fallback`. A relative
// `wanted`, which a dialog would take from the working folder, gives `fallback`.
[[nodiscard]] std::filesystem::path nearestExistingFolder(const std::filesystem::path& wanted,
                                                          const std::filesystem::path& fallback);

// The entries of `folder` in the order the file system lists them, read without throwing: a
// folder that can't be opened gives none, one whose reading fails part-way the entries read
// before the failure. `error` tells which, where the caller asks.
[[nodiscard]] std::vector<std::filesystem::directory_entry> folderEntries(const std::filesystem::path& folder);
[[nodiscard]] std::vector<std::filesystem::directory_entry> folderEntries(const std::filesystem::path& folder,
                                                                          std::error_code& error);

}  // namespace foundation
