#pragma once

#include <expected>
#include <filesystem>
#include <string_view>
#include <vector>

#include "foundation/AtomicFile.h"

namespace foundation {

// The process's private temporary folder: made on first use under locations().tempDir with a
// random name ("kestrelcapture-XXXXXX") and mode 0700, so no other user can predict, read or
// replace what lands in it. removePrivateTempFolder() deletes it at exit, except the files
// handed to keepAtExit(). The process holds a lock on the folder while it lives, so a later
// launch can tell the folder of a process that was killed from one still in use.
[[nodiscard]] std::expected<std::filesystem::path, FileError> privateTempFolder();
void removePrivateTempFolder();

// A file in the private folder that must survive the exit (a capture nothing else could
// keep): removePrivateTempFolder() leaves it and its folder, and the next launch takes it
// out through abandonedTempFolders().
void keepAtExit(const std::filesystem::path& file);

// The private folder of a process of this user that no longer runs, locked by this process
// while the object lives, so two launches never empty the same folder.
class AbandonedTempFolder {
public:
    AbandonedTempFolder(std::filesystem::path path, int lockDescriptor);
    ~AbandonedTempFolder();
    AbandonedTempFolder(AbandonedTempFolder&& other) noexcept;
    AbandonedTempFolder& operator=(AbandonedTempFolder&&) = delete;
    AbandonedTempFolder(const AbandonedTempFolder&) = delete;
    AbandonedTempFolder& operator=(const AbandonedTempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // Deletes the folder and all that is left in it.
    void remove();

private:
    std::filesystem::path m_path;
    int m_lock;
};

// The private folders under locations().tempDir that belong to this user and that no running
// process holds, this process's own excepted.
std::vector<AbandonedTempFolder> abandonedTempFolders();

// A new empty file in the private folder named prefix + random part + extension (with its
// dot, or empty), created with O_EXCL so it never reuses an existing file.
[[nodiscard]] std::expected<std::filesystem::path, FileError> makeTempFile(std::string_view prefix,
                                                                           std::string_view extension);

}  // namespace foundation
