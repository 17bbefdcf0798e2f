#pragma once

#include <memory>

#include <QStringList>

#include "app/AppContext.h"
#include "app/AppDelegate.h"
#include "app/CaptureModule.h"
#include "app/DesktopModule.h"
#include "app/GIFRecordingFinish.h"
#include "app/commands/LaunchArguments.h"
#include "app/LibraryModule.h"
#include "app/LibraryWindow.h"
#include "app/NotchModule.h"
#include "app/PlatformServices.h"
#include "app/PreviewModule.h"
#include "app/SettingsViewHosts.h"
#include "app/commands/CommandsModule.h"
#include "foundation/Clock.h"
#include "platform/Defaults.h"
#include "platform/QtScheduler.h"
#include "platform/ScreenLookup.h"
#include "preview/view/PreviewWindowCaptureExclusion.h"

namespace app {

// The running program: the platform services, the program-wide services every module shares,
// and the modules made from them. Make it once, after the QApplication and on the main thread.
//
// Construction order, the one place it is decided (members are declared in it, so each is
// built after everything it is handed and destroyed before it):
//   1. the platform services, then the shared services: clock, settings, scheduler, the
//      capture exclusion of our windows, the screen lookup;
//   2. notch: the notice board of the AppContext and the scrolling pill;
//   3. the AppContext, now complete;
//   4. library: the history and the Library model (opens in the notch);
//   5. capture: the coordinator and the capture shortcut (notices, scrolling pill, history);
//   6. preview: the cards and Quick Look (history, text recognition); set into the capture
//      module as its presentation once it exists, the one link that points up the order;
//   7. commands: URL commands and automation actions (coordinator, recorder, Library);
//   8. the delegate: what is opened with the program, launch and quitting;
//   9. desktop: the tray item and its menu, taskbar policy, updates (all of the above);
//  10. the settings view's two hosts, the notch sheet and the Library window (all of the above).
//
// The constructor is also where the services are wired to each other, once: the Library
// model's opener, the screenshot editor's and the Studio's openers (PreviewModule's
// openAnnotationEditor and openRecordingStudio), the coordinator's
// showCapturePreview, the delegate's openImageFiles, and the recorder's finishRecording and
// finishGIFRecording.
class Application {
public:
    explicit Application(std::unique_ptr<PlatformServices> services);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Launch finished: runs the launch sequence in its fixed order (taskbar policy, settings
    // migration, capture shortcut, automation actions), hands over what the program was
    // started with, and on the next turn shows the first-run notice or the Library, unless
    // the start was a background one or opened files.
    void start(const LaunchArguments& launch);
    // A later start of the program handed its arguments over: command URLs and files, or
    // nothing (then it counts as a reopen).
    void handleForwardedArguments(const QStringList& arguments);
    // The user asked to quit; while a recording runs it asks first and waits for the save.
    void requestQuit();
    // A termination signal: a running recording is saved and entered first, for at most
    // 5 s, then the program quits.
    void quitForSignal();
    // The X display went away (a logout): a running recording is saved and entered as at a
    // signal, within the same limit, without the event loop, which Qt no longer lets run
    // (it ends the process when it next looks at its broken connection). Returns once the
    // program is ready to end or the limit has passed; the caller then ends the process.
    void finishForLostDisplay();

private:
    AppDelegate::Services delegateServices();
    // Ends the program once every editor window has closed (one with unsaved edits asks, and
    // its Cancel keeps the program running).
    void terminateProgram();
    // A finished recording: into the history and the project list, then its card.
    void finishRecording(const std::filesystem::path& session, std::optional<std::uint32_t> displayID);
    std::unique_ptr<GIFRecordingFinish> makeGIFRecordingFinish();

    std::unique_ptr<PlatformServices> m_platform;
    // Set when the delegate asks the program to end.
    bool m_terminated = false;
    // Set when the session ends the program (a logout): no window may hold the end up.
    bool m_endingWithoutAsking = false;
    foundation::SystemClock m_clock;
    platform::Defaults m_defaults;
    platform::QtScheduler m_scheduler;
    preview::PreviewWindowCaptureExclusion m_windowExclusion;
    platform::ScreenLookup m_screens;

    NotchModule m_notch;
    AppContext m_context;
    LibraryModule m_library;
    CaptureModule m_capture;
    PreviewModule m_preview;
    LibraryWindow m_libraryWindow;
    CommandsModule m_commands;
    AppDelegate m_delegate;
    DesktopModule m_desktop;
    // A finished GIF recording: made into a GIF, else finished as an ordinary recording.
    std::unique_ptr<GIFRecordingFinish> m_gifFinish;
    SettingsViewHosts m_settingsViews;
};

}  // namespace app
