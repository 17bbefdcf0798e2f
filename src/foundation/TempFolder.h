#pragma once

#include <expected>
#include <filesystem>
#include <string_view>

#include "foundation/AtomicFile.h"

namespace foundation {

// The process's private temporary folder: made on first use under locations().tempDir with a
// random name ("kestrelcapture-XXXXXX") and mode 0700, so no other user can predict, read or
// replace what lands in it. removePrivateTempFolder() deletes it at exit.
[[nodiscard]] std::expected<std::filesystem::path, FileError> privateTempFolder();
void removePrivateTempFolder();

// A new empty file in the private folder named prefix + random part + extension (with its
// dot, or empty), created with O_EXCL so it never reuses an existing file.
[[nodiscard]] std::expected<std::filesystem::path, FileError> makeTempFile(std::string_view prefix,
                                                                           std::string_view extension);

}  // namespace foundation
