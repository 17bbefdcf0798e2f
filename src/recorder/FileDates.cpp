#include "recorder/FileDates.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <system_error>
#include <vector>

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
    std::int64_t total = 0;
    std::vector<fs::path> folders{folder};
    while (!folders.empty()) {
        const fs::path current = std::move(folders.back());
        folders.pop_back();
        // A folder that can't be read, or the rest of one whose reading fails, counts nothing;
        // the walk goes on with every other folder.
        std::error_code error;
        fs::directory_iterator entries(current, fs::directory_options::skip_permission_denied, error);
        if (error) continue;
        for (auto it = fs::begin(entries); it != fs::end(entries); it.increment(error)) {
            if (error) break;
            if (stop.stop_requested()) return total;
            struct stat status {};
            if (::lstat(it->path().c_str(), &status) != 0) continue;
            // What the files take: the folders holding them count nothing of their own.
            // Symbolic links count as what they take themselves (a link to a folder is not
            // walked), as the link is what the folder holds.
            if (S_ISDIR(status.st_mode)) folders.push_back(it->path());
            else total += static_cast<std::int64_t>(status.st_blocks) * 512;
        }
    }
    return total;
}

}  // namespace recorder
