// The save and revert of edited screenshots: the picture, its base file and its annotation
// document change together or not at all.

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>
#include <vector>

#include "foundation/AtomicFile.h"
#include "foundation/FileOps.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/Uuid.h"
#include "library/HistoryFiles.h"
#include "library/ScreenshotHistoryStore.h"

namespace library {

namespace {

constexpr fs::perms kPrivateFile = fs::perms::owner_read | fs::perms::owner_write;

fs::path documentURL(const fs::path& screenshot) {
    fs::path url = screenshot;
    url += ".zephyrsnap";
    return url;
}

bool present(const fs::path& path) {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(path, ignored));
}

HistoryError writeFailure(const foundation::FileError& error) {
    return HistoryError{HistoryError::Kind::WriteFailed, error.description, error.code};
}

// Puts a set of files in place, or removes some, as one step. Every destination that exists is
// first moved into a hidden recovery folder beside it; the new files are then renamed in. When
// a step fails, what was placed is taken out and the kept files go back; only when that fails
// too is the recovery folder left, and the error names it.
class FileSwap {
public:
    explicit FileSwap(fs::path folder)
        : m_recovery(folder / (".Kestrelcapture-recovery-" + foundation::Uuid::make().toString())) {}

    // `staged` must lie in the destination's folder so the rename can't fail half way.
    void place(fs::path staged, fs::path destination) {
        m_steps.push_back({std::move(staged), std::move(destination)});
    }
    void remove(fs::path destination) { m_steps.push_back({{}, std::move(destination)}); }

    std::expected<void, HistoryError> commit() {
        std::error_code error;
        fs::create_directory(m_recovery, error);
        if (error) return std::unexpected(failure(error, m_recovery));
        for (std::size_t i = 0; i < m_steps.size(); ++i) {
            Step& step = m_steps[i];
            if (present(step.destination)) {
                step.kept = m_recovery / std::to_string(i);
                fs::rename(step.destination, *step.kept, error);
                if (error) {
                    step.kept.reset();
                    return rollBack(i, failure(error, step.destination));
                }
            }
            if (!step.staged.empty()) {
                fs::rename(step.staged, step.destination, error);
                if (error) return rollBack(i, failure(error, step.destination));
                step.placed = true;
            }
        }
        fs::remove_all(m_recovery, error);  // what it held is no longer wanted
        return {};
    }

private:
    struct Step {
        fs::path staged;  // empty: the destination is removed
        fs::path destination;
        std::optional<fs::path> kept;
        bool placed = false;
    };

    static HistoryError failure(const std::error_code& error, const fs::path& path) {
        return HistoryError{HistoryError::Kind::WriteFailed,
                            "Couldn't write “" + path.filename().string() + "”: " + error.message(),
                            error.value()};
    }

    std::expected<void, HistoryError> rollBack(std::size_t last, HistoryError cause) {
        bool restored = true;
        for (std::size_t i = last + 1; i-- > 0;) {
            Step& step = m_steps[i];
            std::error_code error;
            if (step.placed) {
                fs::rename(step.destination, step.staged, error);
                if (error) restored = false;
            }
            if (step.kept) {
                fs::rename(*step.kept, step.destination, error);
                if (error) restored = false;
            }
        }
        if (restored) {
            std::error_code ignored;
            fs::remove_all(m_recovery, ignored);
            return std::unexpected(std::move(cause));
        }
        foundation::log::diagnostic("Screenshot save could not be put back; copies are in " +
                                    m_recovery.string());
        return std::unexpected(HistoryError{
            HistoryError::Kind::RestoreFailed,
            "The screenshot could not be saved or fully restored. Recovery files are kept at " +
                m_recovery.string() + ".",
            cause.code});
    }

    fs::path m_recovery;
    std::vector<Step> m_steps;
};

// A hidden copy of `source` beside `destination`, ready to be renamed over it.
std::expected<fs::path, HistoryError> stageCopy(const fs::path& source, const fs::path& destination) {
    const fs::path staged = destination.parent_path() /
                            (".Kestrelcapture-" + foundation::Uuid::make().toString() + "-" +
                             destination.filename().string());
    if (auto copied = foundation::copyFile(source, staged, kPrivateFile); !copied) {
        return std::unexpected(writeFailure(copied.error()));
    }
    return staged;
}

// `source` moved beside `destination` (a rename on the same file system, else a copy), so a
// big picture isn't copied on the main thread when it needn't be.
std::expected<fs::path, HistoryError> stageMove(const fs::path& source, const fs::path& destination) {
    const fs::path staged = destination.parent_path() /
                            (".Kestrelcapture-" + foundation::Uuid::make().toString() + "-" +
                             destination.filename().string());
    if (auto moved = foundation::moveFile(source, staged); !moved) {
        return std::unexpected(writeFailure(moved.error()));
    }
    std::error_code ignored;
    fs::permissions(staged, kPrivateFile, ignored);
    return staged;
}

void removeStaged(const std::vector<fs::path>& files) {
    for (const fs::path& file : files) removeItemIfPresent(file);
}

}  // namespace

std::expected<fs::path, HistoryError> ScreenshotHistoryStore::saveAnnotatedScreenshot(
    const fs::path& sourceURL, const fs::path& baseImage, const fs::path& renderedImageURL,
    std::string_view documentBytes) {
    fs::path screenshot = sourceURL;
    if (!isInHistoryFolder(sourceURL)) {
        auto imported = addScreenshot(sourceURL);
        if (!imported) return std::unexpected(imported.error());
        if (!isInHistoryFolder(*imported)) {
            return std::unexpected(HistoryError{HistoryError::Kind::WriteFailed,
                                                "The screenshot couldn't be copied into the history."});
        }
        screenshot = *imported;
    }
    const fs::path base = baseImageURL(screenshot);
    const bool copyBase = !(foundation::standardized(baseImage) == foundation::standardized(base)) &&
                          !(foundation::standardized(baseImage) == foundation::standardized(screenshot) &&
                            present(base));

    std::vector<fs::path> staged;
    FileSwap swap(screenshot.parent_path());
    if (copyBase) {
        auto copy = stageCopy(baseImage, base);
        if (!copy) return std::unexpected(copy.error());
        staged.push_back(*copy);
        swap.place(*copy, base);
    }
    auto picture = stageMove(renderedImageURL, screenshot);
    if (!picture) {
        removeStaged(staged);
        return std::unexpected(picture.error());
    }
    staged.push_back(*picture);
    swap.place(*picture, screenshot);
    const fs::path document = documentURL(screenshot);
    const fs::path documentStage = document.parent_path() /
                                   (".Kestrelcapture-" + foundation::Uuid::make().toString() + "-" +
                                    document.filename().string());
    if (auto written = foundation::writeFileAtomically(documentStage, documentBytes, kPrivateFile);
        !written) {
        removeStaged(staged);
        return std::unexpected(writeFailure(written.error()));
    }
    staged.push_back(documentStage);
    swap.place(documentStage, document);

    if (auto committed = swap.commit(); !committed) {
        removeStaged(staged);
        return std::unexpected(committed.error());
    }
    const auto size = imagePixelSize(screenshot).value_or(PixelSize{});
    auto updated = updateItem(indexOf(screenshot), [&](ScreenshotHistoryItem& item) {
        item.pixelWidth = static_cast<std::int64_t>(size.width);
        item.pixelHeight = static_cast<std::int64_t>(size.height);
        item.hasEdits = true;
    });
    if (!updated) return std::unexpected(updated.error());
    return screenshot;
}

std::expected<fs::path, HistoryError> ScreenshotHistoryStore::revertToBaseImage(const fs::path& imageURL) {
    if (!isInHistoryFolder(imageURL)) return imageURL;
    const fs::path base = baseImageURL(imageURL);
    if (!present(base)) {
        return std::unexpected(HistoryError{HistoryError::Kind::NoSuchFile,
                                            "The file “" + base.filename().string() +
                                                "” couldn’t be opened because there is no such file.",
                                            ENOENT});
    }
    FileSwap swap(imageURL.parent_path());
    swap.place(base, imageURL);
    swap.remove(documentURL(imageURL));
    if (auto committed = swap.commit(); !committed) return std::unexpected(committed.error());
    const auto size = imagePixelSize(imageURL).value_or(PixelSize{});
    auto updated = updateItem(indexOf(imageURL), [&](ScreenshotHistoryItem& item) {
        item.pixelWidth = static_cast<std::int64_t>(size.width);
        item.pixelHeight = static_cast<std::int64_t>(size.height);
        item.hasEdits = false;
    });
    if (!updated) return std::unexpected(updated.error());
    return imageURL;
}

}  // namespace library
