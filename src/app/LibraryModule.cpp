#include "app/LibraryModule.h"

#include <chrono>
#include <optional>
#include <string>

#include <QMimeDatabase>
#include <QUrl>

#include "app/AppContext.h"
#include "app/NoticeBoard.h"
#include "app/NotchModule.h"
#include "app/PlatformServices.h"
#include "foundation/Log.h"
#include "ui/widgets/Alerts.h"

namespace app {

namespace fs = std::filesystem;

namespace {

// The type of a file by its name's extension alone, as the opened files are judged.
bool isImageFile(const fs::path& file) {
    if (!file.has_extension()) return false;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QString::fromStdString(file.string()),
                                                           QMimeDatabase::MatchExtension);
    return type.isValid() && !type.isDefault() && type.name().startsWith(QLatin1String("image/"));
}

// What the user is told about opened files that weren't imported: one sentence each, naming
// the file and the cause.
notch::NotchNotice refusedFilesNotice(const std::vector<std::string>& causes) {
    std::string detail;
    for (const std::string& cause : causes) detail += (detail.empty() ? "" : " ") + cause;
    return {.symbol = "exclamationmark.triangle",
            .title = causes.size() == 1 ? std::string("Couldn't open the picture")
                                        : "Couldn't open " + std::to_string(causes.size()) + " files",
            .detail = std::move(detail),
            .detailLines = 2,  // the cause is read whole
            .duration = std::chrono::duration<double>(8)};
}

}  // namespace

LibraryModule::LibraryModule(PlatformServices& platform, const AppContext& context,
                             NotchModule& notch)
    : m_notices(context.notices),
      m_notch(notch),
      m_movies(*platform.movieReader),
      m_history(*platform.movieReader),
      // The folder being recorded has no Library item: its footage is still being written.
      m_model(m_history, context.scheduler,
              [this] { return m_activeRecordingSession ? m_activeRecordingSession() : std::optional<fs::path>(); }) {
    // The Library reloads whenever the history or the recording projects change (a Studio's
    // rename, save or delete reloads only the projects).
    QObject::connect(&m_history, &library::ScreenshotHistoryStore::itemsChanged, &m_model,
                     [this] { m_model.refresh(); });
    QObject::connect(&m_projects, &recorder::RecordingProjectStore::projectsChanged, &m_model,
                     [this] { m_model.refresh(); });
    m_model.setOpenWindow([&notch] {
        foundation::log::diagnostic("Library opened");
        notch.presenter().showLibrary(std::nullopt, std::nullopt, false);
    });
}

LibraryModule::~LibraryModule() = default;

void LibraryModule::toggleLibrary() { m_notch.presenter().toggleLibrary(); }

void LibraryModule::addRecordingToHistory(const fs::path& session) {
    (void)m_history.addRecording(session);
}

void LibraryModule::openImageFiles(const std::vector<QUrl>& files,
                                     const std::function<void(const fs::path&)>& open) {
    std::vector<std::string> refused;
    for (const QUrl& url : files) {
        if (!url.isLocalFile()) continue;
        const fs::path file = url.toLocalFile().toStdString();
        if (!isImageFile(file)) {
            refused.push_back("“" + file.filename().string() + "” isn't a picture.");
            continue;
        }
        // A failed import is printed by the store too.
        if (auto imported = m_history.enterImportedFile(
                library::ScreenshotHistoryStore::namedAfterSource(library::ScreenshotHistoryStore::copyScreenshotIn(file), file))) {
            open(*imported);
        } else {
            refused.push_back(imported.error().description);
        }
    }
    if (!refused.empty()) m_notices.post(refusedFilesNotice(refused));
}

void LibraryModule::recoverInterruptedRecordings() {
    m_projects.recoverInterruptedRecordings({
        .movies = m_movies,
        .activeSession =
            [this] {
                return m_activeRecordingSession ? m_activeRecordingSession() : std::optional<fs::path>();
            },
        .addRecording = [this](const fs::path& session) { addRecordingToHistory(session); },
        .announce =
            [](const std::string& message, const std::string& informativeText) {
                ui::presentAlert(ui::AlertStyle::information, message, informativeText);
            },
    });
}

}  // namespace app
