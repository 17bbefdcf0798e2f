#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "foundation/AtomicFile.h"

namespace foundation {

// One new content for one file: `source` is only read (never moved or deleted), `destination`
// is the file that is to hold it.
struct FileReplacement {
    std::filesystem::path source;
    std::filesystem::path destination;
};

// The steps of a safe replacement, so a test can make any one of them fail.
enum class ReplacementStep {
    createRecoveryFolder,  // the hidden folder beside the first file
    stage,                 // copying a source into the recovery folder
    backUp,                // copying an existing target into the recovery folder
    replace,               // putting a staged copy in place of a destination
    remove,                // removing a file that is to be gone
    restore,               // putting a target back during the roll-back
};

// What a failed replacement reports. When the roll-back itself failed, `recoveryFolder` is
// the folder that still holds the copies (the staged new files and the originals that were
// not put back), and `error` is the failure that started the roll-back.
struct ReplacementError {
    FileError error;
    std::optional<std::filesystem::path> recoveryFolder;

    // The file error's sentence, or for a failed roll-back "The screenshot could not be saved
    // or fully restored. Recovery files are kept at <folder>."
    std::string description() const;
};

// Called before each step with the file it touches; an errno value other than 0 makes that
// step fail with it. Tests only.
using ReplacementFault = std::function<int(ReplacementStep step, const std::filesystem::path& file)>;

// Gives each destination its source's content and removes each of `removals`, as one change:
// when any of it fails, every file is put back as it was before the call. Every source is
// copied (and flushed to disk) into a recovery folder ".kestrelcapture-save-<UUID>" beside the
// first destination (or the first removal) before anything changes, so a file can be both a
// source and a removal; existing targets are copied there too, to roll back from. The folder
// is deleted at the end unless a roll-back step failed, in which case the error names it.
// Both lists empty: nothing happens. Blocks on disk I/O; any thread.
[[nodiscard]] std::expected<void, ReplacementError> replaceFilesSafely(
    std::span<const FileReplacement> replacements,
    std::span<const std::filesystem::path> removals, const ReplacementFault& fault = {});

// The prefix of the recovery folder's name.
inline constexpr std::string_view kRecoveryFolderPrefix = ".kestrelcapture-save-";

}  // namespace foundation
