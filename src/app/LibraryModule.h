#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include "library/CaptureLibraryModel.h"
#include "library/ScreenshotHistoryStore.h"
#include "recorder/RecordingProjectStore.h"
#include "recorder/StudioProjectRegistry.h"

class QUrl;

namespace platform {
class MovieReader;
}

namespace app {

class NotchModule;
class NoticeBoard;
struct AppContext;
struct PlatformServices;

// The captures the program keeps: the screenshot history, the Library model over it, and the
// recording projects with the Studio's open ones. Made after the notch, where the Library
// opens; every later module reads the history. Main thread only.
class LibraryModule {
public:
    // Everything must outlive the module.
    LibraryModule(PlatformServices& platform, const AppContext& context, NotchModule& notch);
    ~LibraryModule();
    LibraryModule(const LibraryModule&) = delete;
    LibraryModule& operator=(const LibraryModule&) = delete;

    library::ScreenshotHistoryStore& history() { return m_history; }
    library::CaptureLibraryModel& model() { return m_model; }
    recorder::StudioProjectRegistry& studioProjects() { return m_studioProjects; }
    recorder::RecordingProjectStore& projects() { return m_projects; }

    // The Library button of an editor: opens the Library, or closes its notch sheet when that
    // is open.
    void toggleLibrary();
    // Enters a finished recording into the history; a failure is printed by the store and the
    // session folder stays on disk.
    void addRecordingToHistory(const std::filesystem::path& session);
    // Imports the image files among `files` (judged by their names) into the history and hands
    // each imported copy to `open`, in order. The files not imported (not named as pictures,
    // or refused by the history) are named in one notice, each with its cause.
    void openImageFiles(const std::vector<QUrl>& files,
                          const std::function<void(const std::filesystem::path&)>& open);
    // Brings back the recordings an earlier run left unfinished (a launch step; may ask).
    void recoverInterruptedRecordings();
    // The session folder of the recording in progress, which the recovery leaves alone and the
    // Library doesn't list.
    void setActiveRecordingSession(std::function<std::optional<std::filesystem::path>()> session) {
        m_activeRecordingSession = std::move(session);
    }

private:
    NoticeBoard& m_notices;
    NotchModule& m_notch;
    const platform::MovieReader& m_movies;
    library::ScreenshotHistoryStore m_history;
    library::CaptureLibraryModel m_model;
    recorder::RecordingProjectStore m_projects;
    std::function<std::optional<std::filesystem::path>()> m_activeRecordingSession;
    recorder::StudioProjectRegistry m_studioProjects;
};

}  // namespace app
