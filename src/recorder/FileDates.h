#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>

#include "foundation/Date.h"

namespace recorder {

// Dates and sizes the Library and the project list read from the file system. Every read
// error gives nothing (or 0): these are display values, never reasons to fail.

// 0001-01-01 00:00:00 UTC: the date of a folder that tells none.
inline constexpr foundation::Date kDistantPast = foundation::Date::fromUnixSeconds(-62135596800.0);

// When the file or folder was made: its birth time where the file system keeps one, else its
// last status change, which is the closest Linux offers.
std::optional<foundation::Date> fileCreationDate(const std::filesystem::path& path);

// When the content last changed (mtime, to the nanosecond the file system holds).
std::optional<foundation::Date> fileModificationDate(const std::filesystem::path& path);

// The disk space the folder's files take (their allocated blocks, hidden files and those in
// subfolders included; folders themselves count nothing, and a subfolder that can't be read is
// passed by). Checks `stop` before each entry and returns the total so far when it was asked to
// stop.
std::int64_t allocatedSize(const std::filesystem::path& folder, std::stop_token stop = {});

}  // namespace recorder
