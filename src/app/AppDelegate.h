#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include <QUrl>

#include "foundation/Date.h"

namespace foundation {
class Clock;
}

namespace capture {
class ScreenRecorderLink;
}

namespace app {

// What launch shows once every service runs.
enum class LaunchSurface { nothing, firstRunNotice, library };

// How this launch came about.
struct LaunchFacts {
    bool startedInBackground = false;  // by the autostart entry (--background)
    bool openedFiles = false;          // files were opened with the program
    bool isFirstLaunch = false;        // DockIconPolicy's answer
};

// Nothing when the autostart entry started the program or files were opened with it; the
// first-run notice on a first launch; the Library otherwise.
LaunchSurface launchSurface(const LaunchFacts& facts);

// The user's answer to "You're still recording".
enum class QuitWhileRecordingChoice { cancel, finishAndQuit };

// The application's delegate: receives what is opened with the program (command URLs and
// files, at launch and from later starts), answers a start of the running program with no
// arguments (a reopen), decides what launch shows, and makes quitting safe while a recording
// runs. The Application owns it and hands in everything it acts on. Main thread only.
class AppDelegate {
public:
    // Seconds after an outside click closed a notch surface during which a reopen is taken as
    // part of that click and ignored.
    static constexpr double kReopenGrace = 0.6;

    // Everything must outlive the delegate; every function must be set.
    struct Services {
        const foundation::Clock& clock;
        capture::ScreenRecorderLink& recorder;
        // A command URL, to the command router.
        std::function<void(const QUrl&)> routeCommand;
        // CaptureLibraryModel.openLibrary(): opens the Library and brings the program forward.
        std::function<void()> openLibrary;
        // Posts the first-run notice in the notch.
        std::function<void()> showFirstRunNotice;
        // When a notch surface was last closed by a click outside it.
        std::function<std::optional<foundation::Date>()> lastOutsideClickDismissal;
        // Writes the draft of every open Studio at once.
        std::function<void()> flushPendingDrafts;
        // Writes the unsaved edits of every open screenshot editor beside its screenshot, as
        // edits still to save (the pictures stay as they were saved).
        std::function<void()> keepUnsavedEditorEdits;
        // Brings the program forward and asks "You're still recording" (modal).
        std::function<QuitWhileRecordingChoice()> askToFinishRecording;
        // Enters a finished recording into the history; returns once it is there (or failed).
        std::function<void(const std::filesystem::path& session)> addRecordingToHistory;
        // Ends the program's event loop once every editor has closed. An editor with unsaved
        // edits asks first; after its Cancel the program runs on, and a later quit is asked
        // for afresh.
        std::function<void()> terminate;
    };

    explicit AppDelegate(Services services);

    // URLs in the order they were delivered: command URLs go to the router one by one, the
    // rest are files, handed to `onOpenFiles` or kept until it is set.
    void handleOpenedURLs(const std::vector<QUrl>& urls);
    // The program was started again with nothing to open: open the Library, unless a notch
    // surface was closed by an outside click less than kReopenGrace seconds ago.
    void handleReopen();
    // The launch's last step, on the main-queue turn after the services started. Files opened
    // through this delegate count too, whatever `facts.openedFiles` says.
    void finishLaunch(LaunchFacts facts);

    // Quit asked for (tray menu): Studio drafts are written first; then the quit happens at
    // once while the recorder is idle; while it
    // is not, only when the user chooses to finish the recording, and then only once the
    // recording is saved and in the history. Returns whether the quit goes ahead (maybe later).
    bool confirmQuit();
    // A termination signal (a logout, `kill`): like "Finish Recording and Quit" without the
    // question; the quit happens once a running recording is saved and in the history (a quit
    // already waiting for that save goes on from there). With nobody to ask, the screenshot
    // editors' unsaved edits are kept for the next opening.
    void quitWithoutAsking();

    // Installed by the service wiring; opens image files. Files that waited for it are
    // taken and opened here.
    void setOnOpenFiles(std::function<void(const std::vector<QUrl>&)> onOpenFiles);

    bool openedFilesAtLaunch() const { return m_openedFilesAtLaunch; }
    const std::vector<QUrl>& pendingOpenURLs() const { return m_pendingOpenURLs; }

private:
    void replyAfterSaving(std::optional<std::filesystem::path> session);

    Services m_services;
    bool m_openedFilesAtLaunch = false;
    std::vector<QUrl> m_pendingOpenURLs;
    std::function<void(const std::vector<QUrl>&)> m_onOpenFiles;
    // A quit is waiting for the recorder; further requests only wait with it. Once the
    // recorder is done the quit is an ordinary one again, which an editor may still call off.
    bool m_isQuitting = false;
    // A termination signal has begun the end: nothing asks any more.
    bool m_isEndingWithoutAsking = false;
    // The question is open (it runs its own event loop); another request waits for its answer.
    bool m_isAsking = false;
};

}  // namespace app
