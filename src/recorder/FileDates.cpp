#include "recorder/FileDates.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <system_error>

namespace recorder {

namespace fs = std::filesystem;
using foundation::Date;

namespace {

Date fromTimespec(std::int64_t seconds, std::int64_t nanoseconds) {
    return Date::fromUnixSeconds(static_cast<double>(seconds) +
                                 static_cast<double>(nanoseconds) / 1e9);
}

}  // namespace

std::optional<Date> fileCreationDate(const fs::path& path) {
    struct statx status {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_CTIME, &status) != 0)
        return std::nullopt;
    if (status.stx_mask & STATX_BTIME)
        return fromTimespec(status.stx_btime.tv_sec, status.stx_btime.tv_nsec);
    if (status.stx_mask & STATX_CTIME)
        return fromTimespec(status.stx_ctime.tv_sec, status.stx_ctime.tv_nsec);
    return std::nullopt;
}

std::optional<Date> fileModificationDate(const fs::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return fromTimespec(status.st_mtim.tv_sec, status.st_mtim.tv_nsec);
}

std::int64_t allocatedSize(const fs::path& folder, std::stop_token stop) {
    std::error_code error;
    // A subfolder that can't be read counts nothing; the walk goes on past it.
    fs::recursive_directory_iterator entries(folder, fs::directory_options::skip_permission_denied, error);
    if (error) return 0;
    std::int64_t total = 0;
    for (auto it = fs::begin(entries); it != fs::end(entries); it.increment(error)) {
        if (error) break;
        if (stop.stop_requested()) return total;
        struct stat status {};
        // What the files take: the folders holding them count nothing of their own. Symbolic
        // links count as what they take themselves, as the link is what the folder holds.
        if (::lstat(it->path().c_str(), &status) == 0 && !S_ISDIR(status.st_mode))
            total += static_cast<std::int64_t>(status.st_blocks) * 512;
    }
    return total;
}

}  // namespace recorder
