#pragma once

#include <expected>
#include <filesystem>

#include "foundation/AtomicFile.h"

namespace foundation {

// Moves a file to `to`, replacing what is there. Across file systems the file is copied beside
// `to` first and renamed into place, so `to` is never left half written; the source is removed
// only after that succeeded.
[[nodiscard]] std::expected<void, FileError> moveFile(const std::filesystem::path& from,
                                                      const std::filesystem::path& to);

// Copies a regular file to `to`, which must not exist yet.
[[nodiscard]] std::expected<void, FileError> copyFile(const std::filesystem::path& from,
                                                      const std::filesystem::path& to);

}  // namespace foundation
