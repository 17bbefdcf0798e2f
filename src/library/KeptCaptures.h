#pragma once

#include <filesystem>

namespace library {

// "Kept Captures" in the storage root: where a capture the History couldn't take is kept.
std::filesystem::path keptCapturesFolder();

// A capture that nothing copied out of this process's private temporary folder would vanish
// with it at exit: it moves into "Kept Captures", and the kept file's place comes back.
// Anywhere else it stays where it is, as it does when the move fails (the temporary folder then
// keeps it past the exit, for the next launch to recover).
std::filesystem::path keepCaptureSafe(const std::filesystem::path& file);

}  // namespace library
