#include "preview/PreviewCardActions.h"

#include <cerrno>
#include <chrono>
#include <system_error>

#include <QPointer>
#include <QStandardPaths>

#include "settings/AfterCaptureSettings.h"
#include "settings/Settings.h"
#include "library/ScreenshotExport.h"
#include "foundation/FileOps.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "platform/Defaults.h"
#include "platform/Pasteboard.h"
#include "platform/Workspace.h"
#include "preview/PreviewLinks.h"
#include "preview/PreviewServices.h"
#include "preview/ScreenshotPreviewStack.h"

namespace preview {

namespace {

using Seconds = std::chrono::duration<double>;

constexpr std::string_view kRecordingDetail = "It's still in your Library.";

std::string describeFileError(const std::error_code& error) { return error.message() + "."; }

// Copies a recording into the export folder under a free name: the movie's own name as a
// ".mov", or with its own extension when it is another container (the bytes are copied as they
// are, so the name must keep saying what they are). Blocks on the disk for as long as the copy
// takes: call it from a worker. A cancelled copy leaves nothing and has no sentence.
std::expected<fs::path, std::optional<std::string>> copyMovieToFolder(const fs::path& movie, const fs::path& folder,
                                                                      const foundation::CancellationToken& cancel) {
    std::error_code error = foundation::createFolders(folder);
    if (error) return std::unexpected(describeFileError(error));
    std::string extension = movie.extension().string();
    if (extension.empty() || extension == ".mov" || extension == ".MOV") extension = ".mov";
    const std::string name = movie.stem().string() + extension;
    const fs::path destination = library::uniqueFileURL(name, folder);
    // The copy is the user's new file there, not the private original: it gets a new file's
    // permissions in that folder.
    if (auto copied = foundation::copyFile(movie, destination, foundation::newFileMode(destination), cancel); !copied) {
        if (copied.error().code == ECANCELED) return std::unexpected(std::nullopt);
        return std::unexpected(copied.error().description + ".");
    }
    return destination;
}

}  // namespace

PreviewCardActions::PreviewCardActions(ScreenshotPreviewStack& stack, PreviewServices& services)
    : m_stack(stack), m_services(services) {}

PreviewCardActions::~PreviewCardActions() {
    m_lifetime.end();
    // A copy still running is given up (nothing is left of it); the recording stays in the
    // Library.
    m_stopping.cancel();
}

void PreviewCardActions::setPreparing(const foundation::Uuid& id, bool preparing) {
    auto ids = m_stack.preparingItemIDs();
    if (preparing ? !ids.insert(id).second : ids.erase(id) == 0) return;
    m_stack.setPreparingItemIDs(std::move(ids));
}

// Save ------------------------------------------------------------------------------------------

void PreviewCardActions::save(const foundation::Uuid& id) {
    const auto* card = m_stack.item(id);
    if (!card) return;
    if (card->autoSavedURL) {
        showSavedNotice(*card->autoSavedURL);
        m_stack.dismiss(id);
        return;
    }

    if (card->kind == PreviewMediaKind::video) {
        saveRecording(card->url, id, [this, id](std::optional<fs::path> saved) {
            if (!saved) return;
            m_stack.updateItem(id, [&](ScreenshotPreviewItem& item) { item.autoSavedURL = *saved; });
            showSavedNotice(*saved);
            m_stack.dismiss(id);
        });
        return;
    }

    auto written = m_services.exporter.exportScreenshot(card->url);
    if (!written) {
        presentSavePanel(id, written.error().description);
        return;
    }
    m_stack.updateItem(id, [&](ScreenshotPreviewItem& item) { item.autoSavedURL = *written; });
    showSavedNotice(*written);
    m_stack.dismiss(id);
}

void PreviewCardActions::presentSavePanel(const foundation::Uuid& id, const std::string& errorDescription) {
    const auto* card = m_stack.item(id);
    if (!card) return;
    if (!m_services.dialogs) {
        foundation::log::notice("No save panel to save the screenshot with: " + errorDescription);
        return;
    }
    const fs::path folder = m_services.exporter.exportDirectoryURL();
    const auto format = library::currentExportFormat(m_services.defaults);
    const std::string extension(library::fileExtension(format));

    SavePanelRequest request{
        .title = "Save Screenshot",
        .message = "Couldn't save to " + folder.filename().string() + ": " + errorDescription +
                   " Choose where to save it.",
        .proposedName = card->url.stem().string() + "." + extension,
        .format = library::imageFormat(format),
        .extension = extension,
    };
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!desktop.isEmpty()) request.startFolder = fs::path(desktop.toStdString());

    const fs::path source = card->url;
    QPointer<ScreenshotPreviewStack> stack(&m_stack);
    m_services.dialogs->presentSavePanel(request, [this, stack, id, source](std::optional<fs::path> chosen) {
        if (!stack || !chosen) return;
        // Choosing the capture's own file must not remove it to make room for its copy: the
        // picture is there already.
        std::error_code sameError;
        const bool sameFile = fs::equivalent(source, *chosen, sameError);
        auto written = sameFile ? std::expected<void, library::ExportError>()
                                : m_services.exporter.writeExportFile(source, *chosen);
        if (!written) {
            showSaveFailedNotice(written.error().description);
            if (m_services.dialogs) {
                m_services.dialogs->presentAlert("Couldn't save the screenshot", written.error().description);
            }
            return;
        }
        settings::write(m_services.defaults, settings::exportDirectoryPath, chosen->parent_path().string());
        m_stack.updateItem(id, [&](ScreenshotPreviewItem& item) { item.autoSavedURL = *chosen; });
        showSavedNotice(*chosen);
        m_stack.dismiss(id);
    });
}

std::optional<fs::path> PreviewCardActions::saveToExportFolder(const fs::path& picture) {
    auto written = m_services.exporter.exportScreenshot(picture);
    if (!written) {
        showSaveFailedNotice(written.error().description);
        return std::nullopt;
    }
    return *written;
}

void PreviewCardActions::showSavedNotice(const fs::path& savedFile) {
    // The notice may outlive the cards; the workspace lives as long as the program.
    if (m_services.showNotice) m_services.showNotice(notch::savedNotice(savedFile, m_services.workspace));
}

void PreviewCardActions::revealInFinder(const fs::path& file) { m_services.workspace.showInFiles(file); }

void PreviewCardActions::showSaveFailedNotice(const std::string& description) {
    if (!m_services.showNotice) return;
    m_services.showNotice({.symbol = "exclamationmark.triangle",
                           .title = "Couldn't save",
                           .detail = description,
                           .duration = Seconds(4)});
}

// Copy ------------------------------------------------------------------------------------------

void PreviewCardActions::copy(const foundation::Uuid& id) {
    const auto* card = m_stack.item(id);
    if (!card) return;
    if (card->kind == PreviewMediaKind::video) {
        copyRecording(card->url, id, [this](bool copied) {
            if (copied) showCopiedNotice();
        });
        return;
    }
    if (copyImageFile(card->url)) showCopiedNotice();
}

bool PreviewCardActions::copyImageFile(const fs::path& picture, const QImage& decoded) {
    auto copied = m_services.exporter.copyImageFileToPasteboard(picture, decoded);
    if (!copied) {
        foundation::log::diagnostic("Failed to copy screenshot: " + copied.error().description);
        return false;
    }
    return true;
}

void PreviewCardActions::showCopiedNotice() {
    if (!m_services.showNotice) return;
    m_services.showNotice({.symbol = "doc.on.doc", .title = "Copied", .duration = Seconds(2.2)});
}

// Refresh after an edit -----------------------------------------------------------------------

void PreviewCardActions::refreshSavedCopy(size_t index) {
    if (index >= m_stack.items().size()) return;
    const ScreenshotPreviewItem card = m_stack.items()[index];
    const auto setting = settings::currentAfterScreenshot(m_services.defaults);

    if (!card.autoSavedURL) {
        switch (setting) {
        case settings::AfterScreenshot::copyAndShowCard:
            copyImageFile(card.url);
            break;
        case settings::AfterScreenshot::saveToFolder: {
            const auto saved = saveToExportFolder(card.url);
            m_stack.updateItem(card.id, [&](ScreenshotPreviewItem& item) { item.autoSavedURL = saved; });
            break;
        }
        case settings::AfterScreenshot::openEditor:
        case settings::AfterScreenshot::copyLink:
            break;
        }
        return;
    }

    auto rewritten = m_services.exporter.writeImageFile(card.url, *card.autoSavedURL);
    if (!rewritten) {
        foundation::log::diagnostic("Failed to update saved screenshot: " + rewritten.error().description);
    }
    if (setting == settings::AfterScreenshot::copyAndShowCard) copyImageFile(card.url);
}

// Recordings ------------------------------------------------------------------------------------

void PreviewCardActions::preparedMovieURL(
    const fs::path& movie, std::optional<foundation::Uuid> id,
    std::function<void(std::expected<fs::path, std::optional<std::string>>)> done) {
    const bool renders = id && m_services.movieNeedsRender && m_services.movieNeedsRender(movie);
    if (renders) setPreparing(*id, true);
    if (!m_services.exportableMovieURL) {
        if (renders) setPreparing(*id, false);
        done(movie);
        return;
    }
    QPointer<ScreenshotPreviewStack> stack(&m_stack);
    m_services.exportableMovieURL(
        movie, [this, stack, renders, id, done = std::move(done)](
                   std::expected<fs::path, std::optional<std::string>> result) {
            // The stack and these actions go together: with it gone, nobody is left to tell.
            if (!stack) return;
            if (renders) setPreparing(*id, false);
            done(std::move(result));
        });
}

void PreviewCardActions::saveRecording(const fs::path& movie, std::optional<foundation::Uuid> id,
                                       std::function<void(std::optional<fs::path>)> done) {
    preparedMovieURL(movie, id, [this, id, done = std::move(done)](auto prepared) mutable {
        constexpr std::string_view title = "The recording could not be saved";
        if (!prepared) {
            presentFailureAlert(std::string(title), prepared.error());
            done(std::nullopt);
            return;
        }
        // A movie runs to gigabytes: the copy goes on a worker while the card shows that it is
        // being prepared, and the program stays free meanwhile.
        if (id) setPreparing(*id, true);
        foundation::runOffMain(
            foundation::BackgroundTask{m_files, m_services.poster, m_lifetime.handle(), m_stopping},
            [source = *prepared, folder = m_services.exporter.exportDirectoryURL()](
                const foundation::CancellationToken& cancel) { return copyMovieToFolder(source, folder, cancel); },
            [this, id, title, done = std::move(done)](std::expected<fs::path, std::optional<std::string>> saved) {
                if (id) setPreparing(*id, false);
                if (!saved) {
                    presentFailureAlert(std::string(title), saved.error());
                    done(std::nullopt);
                    return;
                }
                done(*saved);
            });
    });
}

void PreviewCardActions::copyRecording(const fs::path& movie, std::optional<foundation::Uuid> id,
                                       std::function<void(bool)> done) {
    preparedMovieURL(movie, id, [this, done = std::move(done)](auto prepared) {
        if (!prepared) {
            presentFailureAlert("The recording could not be copied", prepared.error());
            done(false);
            return;
        }
        m_services.pasteboard.writeFile(*prepared);
        done(true);
    });
}

void PreviewCardActions::presentFailureAlert(const std::string& title,
                                             const std::optional<std::string>& error) {
    if (!error) return;  // a cancelled render is no failure to show
    std::string informative(kRecordingDetail);
    if (!error->empty()) informative += " " + *error;
    if (m_services.dialogs) {
        m_services.dialogs->presentAlert(title, informative);
    } else {
        foundation::log::notice(title + ": " + informative);
    }
}

}  // namespace preview
