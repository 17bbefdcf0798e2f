#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace library {

namespace fs = std::filesystem;

// Why one capture couldn't be copied out.
struct TransferError {
    std::string description;  // a sentence for the user
    int errnoValue = 0;
};

// The file name an exported capture gets, without the number a collision adds: "/" and ":"
// become "-", the source's own extension is not repeated ("Shot.PNG" for a png file gives
// "Shot"), an empty name gives "Capture". Cut at a character boundary so that the longest
// candidate ("<base> 9999.<extension>") fits a 255-byte file name.
std::string exportBaseName(std::string_view name, std::string_view extension);

// The first free place in `folder` for `name` with the source's extension: "<base>.<ext>", then
// "<base> 1.<ext>" … "<base> 9999.<ext>"; an error when all are taken. Creates nothing.
[[nodiscard]] std::expected<fs::path, TransferError> exportDestination(const fs::path& source,
                                                                       std::string_view name,
                                                                       const fs::path& folder);

// Copies `source` into `folder` at exportDestination() and returns where. A failed copy leaves
// no part of a file. Blocks on the file system: run it off the main thread.
[[nodiscard]] std::expected<fs::path, TransferError> copyForExport(const fs::path& source,
                                                                   std::string_view name,
                                                                   const fs::path& folder);

// What a dropped file is, judged by its name's extension alone.
enum class DroppedFileKind { picture, video, other };
DroppedFileKind droppedFileKind(const fs::path& file);

}  // namespace library
