#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace foundation {

struct FileError {
    int code = 0;             // errno of the failing call
    std::string description;  // "Couldn't write “history.json”: No space left on device"
};

// Writes `bytes` beside `path` in a new temporary file, flushes it to disk and renames it over
// `path`, so a reader sees the old content or the new, never a part. The folder must exist; it
// is not created. An existing file's permissions are kept; a new file gets newFileMode's
// (Paths.h): 0600 in the storage root, else 0644.
[[nodiscard]] std::expected<void, FileError> writeFileAtomically(const std::filesystem::path& path,
                                                                 std::string_view bytes);

// The same with the new file's permissions set to `mode` whatever was there before:
// 0600 for what holds the user's captures.
[[nodiscard]] std::expected<void, FileError> writeFileAtomically(const std::filesystem::path& path,
                                                                 std::string_view bytes,
                                                                 std::filesystem::perms mode);

// Writes `bytes` straight into `path` (created or truncated), without the atomic step. A file
// in the storage root is 0600 afterwards, whatever it was.
[[nodiscard]] std::expected<void, FileError> writeFileDirectly(const std::filesystem::path& path,
                                                               std::string_view bytes);

// Makes `path` an empty file (an existing one is emptied) with the permissions a new file
// there gets (0600 in the storage root), for writers that open a file by its name and would
// otherwise make it as the umask allows (FFmpeg's).
[[nodiscard]] std::expected<void, FileError> createEmptyFile(const std::filesystem::path& path);

// Succeeds when `path` is a regular file this process can read; otherwise the error naming
// it ("Couldn't read “capture.png”: No such file or directory").
[[nodiscard]] std::expected<void, FileError> checkReadableFile(const std::filesystem::path& path);

// The most a file read whole may hold unless its reader says otherwise: far more than any
// record the program writes (an hour's pointer samples take some 40 MB), and little enough
// that a damaged or hostile file can't exhaust memory.
inline constexpr std::size_t kReadWholeLimit = std::size_t{256} << 20;

// The whole content of a regular file. A file longer than `limit` bytes is not read: EFBIG,
// "Couldn't read “input.json”: The file is larger than 256 MB".
[[nodiscard]] std::expected<std::string, FileError> readFile(const std::filesystem::path& path,
                                                             std::size_t limit = kReadWholeLimit);

// Copies a file that could not be read as expected to `aside` before anything replaces it.
// Does nothing and succeeds when `aside` exists already, so the same content is kept once.
[[nodiscard]] std::expected<void, FileError> copyAside(const std::filesystem::path& path,
                                                       const std::filesystem::path& aside);

// The steps of writing a file, so a test can make one of them fail the way a full or
// read-only disk would (there is no small disk to fill in a test run).
enum class WriteStep { create, write, sync, rename };
// From now on every write of this process fails at `step` with errno `code` (ENOSPC, EROFS…)
// until called with nullopt. Tests only; thread-safe.
void failWritesForTesting(std::optional<std::pair<WriteStep, int>> fault);
// The errno a test asked `step` to fail with, else 0. Every file writer of the program asks
// before each step.
int injectedWriteFault(WriteStep step);

// Whether a write failed for want of room: the disk is full, or the user's quota used up.
[[nodiscard]] bool isOutOfSpace(const FileError& error);

// A file error from a std::filesystem error or an errno value, with a sentence for the user.
FileError fileError(const std::error_code& error, const std::filesystem::path& path);

}  // namespace foundation
