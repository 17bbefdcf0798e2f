#include "foundation/FileOps.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include "foundation/Paths.h"
#include "foundation/Uuid.h"

namespace foundation {

namespace fs = std::filesystem;

namespace {

std::error_code errnoCode(int code) { return std::error_code(code, std::generic_category()); }

// A hidden name beside `to` for a copy being made.
fs::path stagedName(const fs::path& to) {
    return to.parent_path() / ("." + to.filename().string() + "." + Uuid::make().toString());
}

// Copies `from` to the new file `staged` and flushes it; 0 or the error. The caller removes
// `staged` on failure.
std::error_code copyAndSync(const fs::path& from, const fs::path& staged,
                            std::optional<fs::perms> mode) {
    if (int code = injectedWriteFault(WriteStep::create)) return errnoCode(code);
    std::error_code error;
    fs::copy_file(from, staged, fs::copy_options::none, error);
    if (error) return error;
    if (int code = injectedWriteFault(WriteStep::write)) return errnoCode(code);
    if (mode) {
        fs::permissions(staged, *mode, error);
        if (error) return error;
    }
    if (int code = injectedWriteFault(WriteStep::sync)) return errnoCode(code);
    const int fd = ::open(staged.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errnoCode(errno);
    const int synced = ::fsync(fd);
    const int syncError = errno;
    ::close(fd);
    if (synced != 0) return errnoCode(syncError);
    return {};
}

}  // namespace

std::expected<void, FileError> moveFile(const fs::path& from, const fs::path& to) {
    if (int code = injectedWriteFault(WriteStep::rename)) return std::unexpected(fileError(errnoCode(code), to));
    if (std::rename(from.c_str(), to.c_str()) == 0) return {};
    if (errno != EXDEV) return std::unexpected(fileError(std::error_code(errno, std::generic_category()), from));

    // A missing or unreadable source is its own fault, not the destination's.
    if (auto readable = checkReadableFile(from); !readable) return readable;
    const fs::path staged = stagedName(to);
    std::error_code error =
        copyAndSync(from, staged, isPrivateLocation(to) ? std::optional(newFileMode(to)) : std::nullopt);
    if (!error && injectedWriteFault(WriteStep::rename) != 0) {
        error = errnoCode(injectedWriteFault(WriteStep::rename));
    } else if (!error && std::rename(staged.c_str(), to.c_str()) != 0) {
        error = std::error_code(errno, std::generic_category());
    }
    if (error) {
        std::error_code ignored;
        fs::remove(staged, ignored);
        return std::unexpected(fileError(error, to));
    }
    fs::remove(from, error);
    return {};
}

std::expected<void, FileError> copyFile(const fs::path& from, const fs::path& to,
                                        std::optional<fs::perms> mode) {
    // A missing or unreadable source is its own fault, not the destination's.
    if (auto readable = checkReadableFile(from); !readable) return readable;
    const fs::path staged = stagedName(to);
    if (!mode && isPrivateLocation(to)) mode = newFileMode(to);
    std::error_code error = copyAndSync(from, staged, mode);
    if (!error) {
        if (int code = injectedWriteFault(WriteStep::rename)) {
            error = errnoCode(code);
        } else if (::link(staged.c_str(), to.c_str()) != 0) {
            // link() gives the name without replacing a file there; a file system without
            // hard links gets a check and a rename instead.
            const int code = errno;
            std::error_code ignored;
            if (code != EPERM && code != ENOTSUP && code != EOPNOTSUPP) {
                error = errnoCode(code);
            } else if (fs::exists(fs::symlink_status(to, ignored))) {
                error = errnoCode(EEXIST);
            } else if (std::rename(staged.c_str(), to.c_str()) != 0) {
                error = errnoCode(errno);
            }
        }
    }
    std::error_code ignored;
    fs::remove(staged, ignored);
    if (error) return std::unexpected(fileError(error, to));
    return {};
}

fs::path nearestExistingFolder(const fs::path& wanted, const fs::path& fallback) {
    if (!wanted.is_absolute()) return fallback;
    for (fs::path folder = wanted.lexically_normal();; folder = folder.parent_path()) {
        std::error_code error;
        if (fs::is_directory(folder, error)) return folder;
        if (folder == folder.parent_path()) return fallback;
    }
}

}  // namespace foundation
