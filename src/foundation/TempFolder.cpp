#include "foundation/TempFolder.h"

#include <cerrno>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/Paths.h"

namespace foundation {

namespace fs = std::filesystem;

namespace {

std::mutex& folderMutex() {
    static std::mutex mutex;
    return mutex;
}

// The folder made for this process; guarded by folderMutex().
std::optional<fs::path>& madeFolder() {
    static std::optional<fs::path> folder;
    return folder;
}

bool isFolder(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string randomPart() {
    static constexpr std::string_view kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
    std::string part(10, ' ');
    for (char& c : part) c = kAlphabet[pick(generator)];
    return part;
}

}  // namespace

std::expected<fs::path, FileError> privateTempFolder() {
    std::lock_guard lock(folderMutex());
    auto& folder = madeFolder();
    // A temp cleaner may have removed the folder under a long-running process; make another.
    if (folder && isFolder(*folder)) return *folder;

    // mkdtemp creates the folder with mode 0700 whatever the umask.
    std::string name = (locations().tempDir / "kestrelcapture-XXXXXX").native();
    if (::mkdtemp(name.data()) == nullptr) {
        return std::unexpected(fileError(std::error_code(errno, std::generic_category()), name));
    }
    folder = fs::path(name);
    return *folder;
}

void removePrivateTempFolder() {
    std::lock_guard lock(folderMutex());
    auto& folder = madeFolder();
    if (!folder) return;
    std::error_code ignored;
    fs::remove_all(*folder, ignored);
    folder.reset();
}

std::expected<fs::path, FileError> makeTempFile(std::string_view prefix, std::string_view extension) {
    auto folder = privateTempFolder();
    if (!folder) return std::unexpected(std::move(folder.error()));

    const std::string prefixText(prefix);
    const std::string extensionText(extension);
    // A separator would put the file outside the private folder.
    if (prefixText.find('/') != std::string::npos || extensionText.find('/') != std::string::npos) {
        return std::unexpected(fileError(std::make_error_code(std::errc::invalid_argument),
                                         *folder / (prefixText + extensionText)));
    }

    constexpr int kAttempts = 100;
    int lastError = EEXIST;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const fs::path path = *folder / (prefixText + randomPart() + extensionText);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        lastError = errno;
        if (lastError != EEXIST) {
            return std::unexpected(fileError(std::error_code(lastError, std::generic_category()), path));
        }
    }
    return std::unexpected(fileError(std::error_code(lastError, std::generic_category()),
                                     *folder / (prefixText + extensionText)));
}

}  // namespace foundation
