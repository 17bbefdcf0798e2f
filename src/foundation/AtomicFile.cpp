#include "foundation/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/FileDescriptor.h"
#include "foundation/Paths.h"

namespace foundation {

namespace fs = std::filesystem;

namespace {

mode_t newFileModeOf(const fs::path& path) { return static_cast<mode_t>(newFileMode(path)) & 07777; }

// The fault a test injected, packed as step * 65536 + errno; 0 when none.
std::atomic<int>& injectedFault() {
    static std::atomic<int> fault{0};
    return fault;
}

// "Couldn't <verb> “name”: <reason>". The file name alone reads better to the user than the
// whole path; a path without one (a folder given as "x/") is shown in full.
FileError describedError(int code, std::string_view reason, const fs::path& path,
                         std::string_view verb) {
    const std::string name = path.filename().empty() ? path.string() : path.filename().string();
    std::string description = "Couldn't ";
    description += verb;
    description += " “" + name + "”: ";
    description += reason;
    return FileError{code, std::move(description)};
}

FileError writeError(int code, const fs::path& path) {
    return describedError(code, std::generic_category().message(code), path, "write");
}

FileError readError(int code, const fs::path& path) {
    return describedError(code, std::generic_category().message(code), path, "read");
}

// Writes every byte, across short writes and interruptions; 0 or the errno of the failure.
int writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

// Makes the rename itself durable. Some file systems refuse fsync on a folder (EINVAL); the
// new content is in place by then either way, so a failure here is not reported.
void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The atomic write; `mode` forces the new file's permissions, otherwise an existing file's
// are kept and a new file gets newFileMode's.
std::expected<void, FileError> writeAtomically(const fs::path& path, std::string_view bytes,
                                               std::optional<mode_t> mode) {
    if (path.filename().empty()) return std::unexpected(writeError(EISDIR, path));
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");

    if (!mode) {
        struct stat existing {};
        mode = ::stat(path.c_str(), &existing) == 0 ? existing.st_mode & 07777 : newFileModeOf(path);
    }

    // Hidden, and in the same folder so the rename stays on one file system.
    std::string temporary = (folder / ("." + path.filename().string() + ".XXXXXX")).native();
    if (int code = injectedWriteFault(WriteStep::create)) return std::unexpected(writeError(code, path));
    FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0) return std::unexpected(writeError(errno, path));

    auto fail = [&](int code) {
        ::unlink(temporary.c_str());
        return std::unexpected(writeError(code, path));
    };
    if (int code = injectedWriteFault(WriteStep::write)) {
        // A full disk takes part of the bytes before it refuses the rest.
        (void)writeAll(fd.get(), bytes.substr(0, bytes.size() / 2));
        return fail(code);
    }
    if (int code = writeAll(fd.get(), bytes)) return fail(code);
    if (::fchmod(fd.get(), *mode) != 0) return fail(errno);
    if (int code = injectedWriteFault(WriteStep::sync)) return fail(code);
    if (::fsync(fd.get()) != 0) return fail(errno);
    if (int code = fd.close()) return fail(code);
    if (int code = injectedWriteFault(WriteStep::rename)) return fail(code);
    if (::rename(temporary.c_str(), path.c_str()) != 0) return fail(errno);
    syncFolder(folder);
    return {};
}

}  // namespace

std::expected<void, FileError> writeFileAtomically(const fs::path& path, std::string_view bytes) {
    return writeAtomically(path, bytes, std::nullopt);
}

std::expected<void, FileError> writeFileAtomically(const fs::path& path, std::string_view bytes,
                                                  fs::perms mode) {
    return writeAtomically(path, bytes, static_cast<mode_t>(mode) & 07777);
}

namespace {

// Opens `path` for writing, created or emptied; a new file gets newFileMode's permissions,
// and in a private location exactly those, whatever the umask and whatever the file had.
std::expected<int, FileError> openForWriting(const fs::path& path) {
    const mode_t mode = newFileModeOf(path);
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode));
    if (fd.get() < 0) return std::unexpected(writeError(errno, path));
    if (isPrivateLocation(path) && ::fchmod(fd.get(), mode) != 0) {
        return std::unexpected(writeError(errno, path));
    }
    return fd.release();
}

}  // namespace

std::expected<void, FileError> createEmptyFile(const fs::path& path) {
    auto opened = openForWriting(path);
    if (!opened) return std::unexpected(std::move(opened.error()));
    FileDescriptor fd(*opened);
    if (int code = fd.close()) return std::unexpected(writeError(code, path));
    return {};
}

std::expected<void, FileError> writeFileDirectly(const fs::path& path, std::string_view bytes) {
    auto opened = openForWriting(path);
    if (!opened) return std::unexpected(std::move(opened.error()));
    FileDescriptor fd(*opened);
    if (int code = writeAll(fd.get(), bytes)) return std::unexpected(writeError(code, path));
    if (int code = fd.close()) return std::unexpected(writeError(code, path));
    return {};
}

namespace {

// Opens `path` for reading and fills `info` when it is a regular file; the read error naming
// it otherwise. The caller closes the descriptor.
std::expected<int, FileError> openRegularFile(const fs::path& path, struct stat& info) {
    // O_NONBLOCK so a FIFO in the file's place fails the check below instead of blocking.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) return std::unexpected(readError(errno, path));
    if (::fstat(fd.get(), &info) != 0) return std::unexpected(readError(errno, path));
    if (S_ISDIR(info.st_mode)) return std::unexpected(readError(EISDIR, path));
    if (!S_ISREG(info.st_mode)) return std::unexpected(readError(EINVAL, path));
    return fd.release();
}

}  // namespace

std::expected<void, FileError> checkReadableFile(const fs::path& path) {
    struct stat info {};
    const auto opened = openRegularFile(path, info);
    if (!opened) return std::unexpected(opened.error());
    ::close(*opened);
    return {};
}

std::expected<std::string, FileError> readFile(const fs::path& path, std::size_t limit) {
    struct stat info {};
    auto opened = openRegularFile(path, info);
    if (!opened) return std::unexpected(std::move(opened.error()));
    FileDescriptor fd(*opened);
    const auto tooLarge = [&] {
        const std::size_t megabytes = limit >> 20;
        const std::string bound = megabytes > 0 ? std::to_string(megabytes) + " MB"
                                                : std::to_string(limit) + " bytes";
        return describedError(EFBIG, "The file is larger than " + bound, path, "read");
    };
    if (info.st_size > 0 && static_cast<std::uintmax_t>(info.st_size) > limit) {
        return std::unexpected(tooLarge());
    }

    // Read to the end rather than trusting st_size: the file may grow meanwhile, and some
    // kernel files report a size of 0.
    std::string content;
    content.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(readError(errno, path));
        }
        if (count == 0) break;
        if (content.size() + static_cast<std::size_t>(count) > limit) {
            return std::unexpected(tooLarge());
        }
        content.append(buffer, static_cast<std::size_t>(count));
    }
    return content;
}

std::expected<void, FileError> copyAside(const fs::path& path, const fs::path& aside) {
    struct stat existing {};
    if (::lstat(aside.c_str(), &existing) == 0) return {};

    struct stat source {};
    if (::stat(path.c_str(), &source) != 0) return std::unexpected(readError(errno, path));
    auto bytes = readFile(path);
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    // The copy keeps the original's permissions, so a private file doesn't become readable.
    return writeAtomically(aside, *bytes, source.st_mode & 07777);
}

void failWritesForTesting(std::optional<std::pair<WriteStep, int>> fault) {
    injectedFault().store(fault ? (static_cast<int>(fault->first) + 1) * 65536 + fault->second : 0);
}

int injectedWriteFault(WriteStep step) {
    const int fault = injectedFault().load(std::memory_order_relaxed);
    if (fault == 0 || fault / 65536 != static_cast<int>(step) + 1) return 0;
    return fault % 65536;
}

bool isOutOfSpace(const FileError& error) { return error.code == ENOSPC || error.code == EDQUOT; }

FileError fileError(const std::error_code& error, const fs::path& path) {
    return describedError(error.value(), error.message(), path, "write");
}

}  // namespace foundation
