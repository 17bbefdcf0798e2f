#include "foundation/SafeReplacement.h"

#include <cerrno>
#include <map>
#include <set>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/FileOps.h"
#include "foundation/Uuid.h"

namespace foundation {

namespace fs = std::filesystem;

namespace {

std::error_code replacementErrnoCode(int code) { return std::error_code(code, std::generic_category()); }

bool existsOnDisk(const fs::path& path) {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(path, ignored));
}

// Makes the renames into a folder durable; a file system that refuses fsync on a folder
// (EINVAL) has the names in place anyway.
void syncReplacedFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

fs::path parentOf(const fs::path& path) {
    return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

// The steps on disk, each asking the test's fault first.
class Steps {
public:
    explicit Steps(const ReplacementFault& fault) : m_fault(fault) {}

    std::expected<void, FileError> makeFolder(const fs::path& folder) const {
        if (int code = injected(ReplacementStep::createRecoveryFolder, folder)) return fail(code, folder);
        // Only the owner may look in: it holds copies of the user's captures.
        if (::mkdir(folder.c_str(), 0700) != 0) return fail(errno, folder);
        return {};
    }

    std::expected<void, FileError> copy(ReplacementStep step, const fs::path& from,
                                        const fs::path& to) const {
        if (int code = injected(step, from)) return fail(code, from);
        return copyFile(from, to);  // flushed to disk before it gets its name
    }

    // Puts `from` (a copy in the recovery folder) at `to`, replacing a file there.
    std::expected<void, FileError> put(ReplacementStep step, const fs::path& from,
                                       const fs::path& to) const {
        if (int code = injected(step, to)) return fail(code, to);
        return moveFile(from, to);
    }

    std::expected<void, FileError> remove(ReplacementStep step, const fs::path& path) const {
        if (int code = injected(step, path)) return fail(code, path);
        if (::unlink(path.c_str()) != 0) return fail(errno, path);
        return {};
    }

private:
    int injected(ReplacementStep step, const fs::path& file) const {
        return m_fault ? m_fault(step, file) : 0;
    }
    static std::unexpected<FileError> fail(int code, const fs::path& path) {
        return std::unexpected(fileError(replacementErrnoCode(code), path));
    }

    const ReplacementFault& m_fault;
};

// Deletes the recovery folder on every way out, unless told to keep it.
class RecoveryFolder {
public:
    explicit RecoveryFolder(fs::path path) : m_path(std::move(path)) {}
    ~RecoveryFolder() {
        if (m_keep) return;
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    RecoveryFolder(const RecoveryFolder&) = delete;
    RecoveryFolder& operator=(const RecoveryFolder&) = delete;

    const fs::path& path() const { return m_path; }
    void keep() { m_keep = true; }

private:
    fs::path m_path;
    bool m_keep = false;
};

}  // namespace

std::string ReplacementError::description() const {
    if (!recoveryFolder) return error.description;
    return "The screenshot could not be saved or fully restored. Recovery files are kept at " +
           recoveryFolder->string() + ".";
}

std::expected<void, ReplacementError> replaceFilesSafely(std::span<const FileReplacement> replacements,
                                                         std::span<const fs::path> removals,
                                                         const ReplacementFault& fault) {
    if (replacements.empty() && removals.empty()) return {};
    const Steps steps(fault);
    const fs::path anchor = replacements.empty() ? removals.front() : replacements.front().destination;
    const fs::path folderPath =
        parentOf(anchor) / (std::string(kRecoveryFolderPrefix) + Uuid::make().toString());
    if (auto made = steps.makeFolder(folderPath); !made) {
        return std::unexpected(ReplacementError{made.error(), std::nullopt});
    }
    RecoveryFolder folder(folderPath);
    auto failed = [](FileError error) { return std::unexpected(ReplacementError{std::move(error), std::nullopt}); };

    // Stage every source first: a removal may be the source of a replacement.
    std::vector<fs::path> staged;
    for (std::size_t i = 0; i < replacements.size(); ++i) {
        staged.push_back(folder.path() / ("new-" + std::to_string(i)));
        if (auto copied = steps.copy(ReplacementStep::stage, replacements[i].source, staged.back()); !copied) {
            return failed(copied.error());
        }
    }

    std::vector<fs::path> targets;
    for (const auto& replacement : replacements) targets.push_back(replacement.destination);
    targets.insert(targets.end(), removals.begin(), removals.end());
    std::map<fs::path, fs::path> originals;
    for (std::size_t j = 0; j < targets.size(); ++j) {
        if (!existsOnDisk(targets[j])) continue;
        const fs::path copy = folder.path() / ("original-" + std::to_string(j));
        if (auto copied = steps.copy(ReplacementStep::backUp, targets[j], copy); !copied) {
            return failed(copied.error());
        }
        originals.emplace(targets[j], copy);
    }

    std::vector<fs::path> touched;
    std::optional<FileError> commitError;
    for (std::size_t i = 0; i < replacements.size() && !commitError; ++i) {
        touched.push_back(replacements[i].destination);
        if (auto put = steps.put(ReplacementStep::replace, staged[i], replacements[i].destination); !put) {
            commitError = put.error();
        }
    }
    for (std::size_t k = 0; k < removals.size() && !commitError; ++k) {
        if (!existsOnDisk(removals[k])) continue;
        touched.push_back(removals[k]);
        if (auto removed = steps.remove(ReplacementStep::remove, removals[k]); !removed) {
            commitError = removed.error();
        }
    }

    std::set<fs::path> changedFolders;
    for (const auto& target : touched) changedFolders.insert(parentOf(target));
    if (!commitError) {
        for (const auto& changed : changedFolders) syncReplacedFolder(changed);
        return {};
    }

    bool restoredAll = true;
    for (auto target = touched.rbegin(); target != touched.rend(); ++target) {
        const auto original = originals.find(*target);
        std::expected<void, FileError> step;
        if (original != originals.end()) {
            step = steps.put(ReplacementStep::restore, original->second, *target);
        } else if (existsOnDisk(*target)) {
            step = steps.remove(ReplacementStep::restore, *target);
        }
        if (!step) restoredAll = false;
    }
    for (const auto& changed : changedFolders) syncReplacedFolder(changed);
    if (restoredAll) return failed(*commitError);
    folder.keep();
    syncReplacedFolder(folder.path());
    return std::unexpected(ReplacementError{*commitError, folder.path()});
}

}  // namespace foundation
