#include "foundation/TempFolder.h"

#include <cerrno>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/FileOps.h"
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

constexpr std::string_view kFolderPrefix = "kestrelcapture-";

// The descriptor holding the lock on madeFolder(), -1 when none; guarded by folderMutex().
int& folderLock() {
    static int descriptor = -1;
    return descriptor;
}

// Files removePrivateTempFolder() leaves; guarded by folderMutex().
std::set<fs::path>& keptFiles() {
    static std::set<fs::path> files;
    return files;
}

// Opens `folder` and takes its lock without waiting: the descriptor, or -1 when the folder
// can't be opened or another open description holds the lock.
int lockFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void releaseFolderLock() {
    int& lock = folderLock();
    if (lock >= 0) ::close(lock);
    lock = -1;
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
    std::string name = (locations().tempDir / (std::string(kFolderPrefix) + "XXXXXX")).native();
    if (::mkdtemp(name.data()) == nullptr) {
        return std::unexpected(fileError(std::error_code(errno, std::generic_category()), name));
    }
    folder = fs::path(name);
    releaseFolderLock();
    folderLock() = lockFolder(*folder);
    keptFiles().clear();
    return *folder;
}

void removePrivateTempFolder() {
    std::lock_guard lock(folderMutex());
    auto& folder = madeFolder();
    if (!folder) return;
    std::error_code ignored;
    if (keptFiles().empty()) {
        fs::remove_all(*folder, ignored);
    } else {
        for (const auto& entry : folderEntries(*folder)) {
            if (!keptFiles().contains(entry.path())) fs::remove_all(entry.path(), ignored);
        }
    }
    releaseFolderLock();
    keptFiles().clear();
    folder.reset();
}

void keepAtExit(const fs::path& file) {
    std::lock_guard lock(folderMutex());
    keptFiles().insert(file);
}

AbandonedTempFolder::AbandonedTempFolder(fs::path path, int lockDescriptor)
    : m_path(std::move(path)), m_lock(lockDescriptor) {}

AbandonedTempFolder::~AbandonedTempFolder() {
    if (m_lock >= 0) ::close(m_lock);
}

AbandonedTempFolder::AbandonedTempFolder(AbandonedTempFolder&& other) noexcept
    : m_path(std::move(other.m_path)), m_lock(std::exchange(other.m_lock, -1)) {}

void AbandonedTempFolder::remove() {
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

std::vector<AbandonedTempFolder> abandonedTempFolders() {
    std::optional<fs::path> own;
    {
        std::lock_guard lock(folderMutex());
        own = madeFolder();
    }
    std::vector<AbandonedTempFolder> found;
    for (const auto& entry : folderEntries(locations().tempDir)) {
        const fs::path& path = entry.path();
        if (!path.filename().string().starts_with(kFolderPrefix) || path == own) continue;
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) {
            continue;
        }
        const int fd = lockFolder(path);
        if (fd >= 0) found.emplace_back(path, fd);
    }
    return found;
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
