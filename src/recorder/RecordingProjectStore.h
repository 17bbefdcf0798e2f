#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include <QObject>

#include "foundation/BackgroundTask.h"
#include "foundation/Date.h"
#include "recorder/CaptureManifest.h"
#include "recorder/RecordingSession.h"

namespace foundation {
class SerialQueue;
}

namespace platform {
class MovieReader;
}

namespace recorder {

// One recording as a project: what the project list shows of a session folder. Built from the
// folder's files whatever they hold; unreadable ones give the defaults.
struct RecordingProjectSummary {
    struct PixelSize {
        double width = 0;
        double height = 0;
        bool operator==(const PixelSize&) const = default;
    };

    RecordingSession session;
    std::string displayName;  // the project's name, else the folder's date title
    foundation::Date
        createdAt;        // the manifest's, else the folder's creation date, else the distant past
    double duration = 0;  // seconds; 0 without a manifest
    PixelSize pixelSize;
    bool isSaved = false;  // "edit.json" exists
    bool hasUnsavedDraft = false;
    std::int64_t sizeOnDisk = 0;  // bytes allocated
    std::optional<foundation::Date> lastOpenedAt;

    bool operator==(const RecordingProjectSummary&) const = default;

    // Reads one folder; `stop` cuts the size walk short.
    static RecordingProjectSummary make(const RecordingSession& session, std::stop_token stop = {});
    // lastOpenedAt when the project was ever opened, else createdAt: the list's sort key.
    foundation::Date activityDate() const { return lastOpenedAt.value_or(createdAt); }
};

// What one movie inspection gives: the duration and the size as shown.
struct MovieFacts {
    double duration = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
};

// What the launch-time recovery needs of the rest of the program.
struct RecoveryServices {
    const platform::MovieReader& movies;
    // The folder being recorded now, if any: never touched, whatever it holds.
    std::function<std::optional<std::filesystem::path>()> activeSession;
    // Enters a recording in the capture history (once per folder).
    std::function<void(const std::filesystem::path& sessionURL)> addRecording;
    // Tells the user, in a modal alert with one "OK" button.
    std::function<void(const std::string& message, const std::string& informativeText)> announce;
    std::function<foundation::Date()> now = [] { return foundation::Date::now(); };
};

// The list of every recording as a project, most recently active first. Rebuilt off the main
// thread on reload() (after a finished recording, a rename, a save, a trash); nothing reloads it
// at launch, so it is empty until the first reload completes. Lives on the main thread.
class RecordingProjectStore : public QObject {
    Q_OBJECT

public:
    // Lists and summarises the session folders; tests hand in one that waits or counts.
    using Scan = std::function<std::vector<RecordingProjectSummary>(std::stop_token)>;

    explicit RecordingProjectStore(QObject* parent = nullptr);
    explicit RecordingProjectStore(Scan scan, QObject* parent = nullptr);
    ~RecordingProjectStore() override;

    const std::vector<RecordingProjectSummary>& projects() const { return m_projects; }
    // Notifies only when the list differs from the current one.
    void setProjects(std::vector<RecordingProjectSummary> projects);

    // Returns at once; the scan runs on a queue of its own. A newer reload cancels this one,
    // so only the latest result is ever assigned.
    void reload();

    // Every session folder's summary, by activity date, newest first; equal dates keep the
    // listing order. Stops early (with what it has) when asked.
    static std::vector<RecordingProjectSummary> scanProjects(std::stop_token stop);

    // Once per launch: rebuilds the manifest of each session whose "capture.json" is missing,
    // unreadable or the one written as the recording started (of length 0), from the manifest
    // it started with and its screen movie; enters it in the history and tells the user how
    // many came back. The movies are read off the main thread; the rest happens on it.
    void recoverInterruptedRecordings(RecoveryServices services);
    // The first video track's duration (more than 0.1 s) and its size after rotation; nothing
    // for a movie that can't be read, has no video or is too short.
    static std::optional<MovieFacts> inspectMovie(const platform::MovieReader& movies,
                                                  const std::filesystem::path& movie);
    // "Recovered an interrupted recording", "Recovered 2 interrupted recordings".
    static std::string recoveryMessage(int count);
    static constexpr const char* kRecoveryInformativeText =
        "What was recorded is kept in your Library - open it there to finish it in Studio.";

signals:
    void projectsChanged();
    // Emitted when a recovery pass has finished, with the number of recordings it rebuilt.
    void recoveryFinished(int count);

private:
    // An interrupted session: its movie's facts (none when it can't be read) and the manifest
    // it started with, if any.
    struct Candidate {
        RecordingSession session;
        std::optional<MovieFacts> facts;
        std::optional<CaptureManifest> started;
    };
    void finishRecovery(const RecoveryServices& services, std::vector<Candidate> candidates);

    Scan m_scan;
    std::vector<RecordingProjectSummary> m_projects;
    // A newer reload cancels the older one, running or not yet applied.
    foundation::CancellationSeries m_reloads;
    // Ends with the store: a scan or recovery that comes back later is dropped.
    foundation::Lifetime m_lifetime;
    std::unique_ptr<foundation::SerialQueue> m_queue;
};

}  // namespace recorder
