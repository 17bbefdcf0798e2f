#include "foundation/FileOps.h"

#include <cerrno>
#include <cstdio>

#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/FileDescriptor.h"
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

// Copies the bytes of `in` to `out` a piece at a time, in the kernel where the file systems
// allow it, checking `cancel` between pieces (ECANCELED once it is cancelled).
std::error_code copyBytes(int in, int out, const CancellationToken& cancel) {
    constexpr std::size_t kPiece = 8 << 20;
    bool inKernel = true;
    std::vector<char> buffer;
    for (;;) {
        if (cancel.isCancelled()) return errnoCode(ECANCELED);
        if (inKernel) {
            const ssize_t copied = ::copy_file_range(in, nullptr, out, nullptr, kPiece, 0);
            if (copied > 0) continue;
            if (copied == 0) return {};
            if (errno == EINTR) continue;
            // Nothing was copied yet by the kernel on these errors: the plain way takes over.
            if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
                return errnoCode(errno);
            }
            inKernel = false;
            buffer.resize(1 << 20);
        }
        const ssize_t read = ::read(in, buffer.data(), buffer.size());
        if (read < 0) {
            if (errno == EINTR) continue;
            return errnoCode(errno);
        }
        if (read == 0) return {};
        for (ssize_t written = 0; written < read;) {
            const ssize_t step = ::write(out, buffer.data() + written, static_cast<std::size_t>(read - written));
            if (step < 0) {
                if (errno == EINTR) continue;
                return errnoCode(errno);
            }
            written += step;
        }
    }
}

// Copies `from` to the new file `staged` and flushes it; 0 or the error. The caller removes
// `staged` on failure. Without `mode` the copy takes the source's permissions.
std::error_code copyAndSync(const fs::path& from, const fs::path& staged, std::optional<fs::perms> mode,
                            const CancellationToken& cancel) {
    if (int code = injectedWriteFault(WriteStep::create)) return errnoCode(code);
    FileDescriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) return errnoCode(errno);
    struct stat source {};
    if (::fstat(in.get(), &source) != 0) return errnoCode(errno);
    FileDescriptor out(::open(staged.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (out.get() < 0) return errnoCode(errno);
    if (std::error_code error = copyBytes(in.get(), out.get(), cancel)) return error;
    if (int code = injectedWriteFault(WriteStep::write)) return errnoCode(code);
    const auto permissions = mode ? static_cast<mode_t>(*mode) : source.st_mode;
    if (::fchmod(out.get(), permissions & 07777) != 0) return errnoCode(errno);
    if (int code = injectedWriteFault(WriteStep::sync)) return errnoCode(code);
    if (::fsync(out.get()) != 0) return errnoCode(errno);
    if (int code = out.close()) return errnoCode(code);
    return {};
}

}  // namespace

std::expected<void, FileError> moveFile(const fs::path& from, const fs::path& to) {
    if (int code = injectedWriteFault(WriteStep::rename)) return std::unexpected(fileError(errnoCode(code), to));
    // A file renamed into the storage root is private before it gets its new name there, as a
    // file made there is; a failed rename gives it back its own permissions.
    std::error_code statusError;
    const fs::perms ownMode = fs::status(from, statusError).permissions();
    const bool makesPrivate = !statusError && isPrivateLocation(to) && ownMode != newFileMode(to);
    if (makesPrivate) fs::permissions(from, newFileMode(to), statusError);
    if (std::rename(from.c_str(), to.c_str()) == 0) return {};
    const int renameError = errno;
    if (makesPrivate) fs::permissions(from, ownMode, statusError);
    if (renameError != EXDEV) return std::unexpected(fileError(errnoCode(renameError), from));

    // A missing or unreadable source is its own fault, not the destination's.
    if (auto readable = checkReadableFile(from); !readable) return readable;
    const fs::path staged = stagedName(to);
    std::error_code error = copyAndSync(from, staged, isPrivateLocation(to) ? std::optional(newFileMode(to)) : std::nullopt,
                                        CancellationToken{});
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

std::expected<void, FileError> reserveFileSpace(const fs::path& path, std::uintmax_t bytes) {
    if (int code = injectedWriteFault(WriteStep::create)) return std::unexpected(fileError(errnoCode(code), path));
    const mode_t mode = static_cast<mode_t>(newFileMode(path));
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, mode);
    if (fd < 0) return std::unexpected(fileError(errnoCode(errno), path));
    struct stat info {};
    int failed = ::fstat(fd, &info) != 0 ? errno : 0;
    const auto held = failed ? std::uintmax_t{0} : std::uintmax_t(info.st_size);
    if (!failed && held < bytes) {
        failed = injectedWriteFault(WriteStep::write);
        // Allocates the blocks (writing zeros where the file system can't allocate otherwise).
        if (!failed) failed = ::posix_fallocate(fd, 0, off_t(bytes));
    }
    ::close(fd);
    if (failed) return std::unexpected(fileError(errnoCode(failed), path));
    return {};
}

std::expected<void, FileError> copyFile(const fs::path& from, const fs::path& to,
                                        std::optional<fs::perms> mode, const CancellationToken& cancel) {
    // A missing or unreadable source is its own fault, not the destination's.
    if (auto readable = checkReadableFile(from); !readable) return readable;
    const fs::path staged = stagedName(to);
    if (!mode && isPrivateLocation(to)) mode = newFileMode(to);
    std::error_code error = copyAndSync(from, staged, mode, cancel);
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

std::vector<fs::directory_entry> folderEntries(const fs::path& folder) {
    std::error_code ignored;
    return folderEntries(folder, ignored);
}

std::vector<fs::directory_entry> folderEntries(const fs::path& folder, std::error_code& error) {
    std::vector<fs::directory_entry> entries;
    error.clear();
    // The range-for form throws when a step fails; each step here reports through `error`.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        entries.push_back(*it);
    }
    return entries;
}

}  // namespace foundation
