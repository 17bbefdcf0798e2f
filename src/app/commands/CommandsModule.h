#pragma once

#include <functional>

#include <QUrl>

#include "app/commands/LibraryCommandLink.h"
#include "app/commands/ShortcutsActions.h"
#include "app/commands/ShortcutsDBusService.h"
#include "capture/CaptureCoordinator.h"

namespace foundation {
class Scheduler;
}
namespace library {
class CaptureLibraryModel;
}
namespace platform {
class ScreenLookup;
class ScreenSource;
}  // namespace platform

namespace app {

// What the program can be told from outside, in one place: the command URLs (opened with the
// program or handed over by a later start) and the automation actions on the session bus.
// Both end in the capture coordinator, the recorder or the Library. Main thread only.
class CommandsModule {
public:
    // Everything must outlive the module.
    struct Services {
        capture::CaptureCoordinator& coordinator;
        capture::ScreenRecorderLink& recorder;
        library::CaptureLibraryModel& library;
        foundation::Scheduler& scheduler;
        const platform::ScreenLookup& screens;
        platform::ScreenSource& screenSource;
        // Closes the capture overlay without a capture (a text call's caller left the bus).
        std::function<void()> cancelOverlay;
    };

    explicit CommandsModule(Services services);
    CommandsModule(const CommandsModule&) = delete;
    CommandsModule& operator=(const CommandsModule&) = delete;

    // Carries out the command a "kestrelcapture://" URL names; other URLs are ignored.
    void routeURLCommand(const QUrl& url);
    // Publishes the automation actions on the session bus (a launch step). False when there is
    // no bus or another process holds the name; the program works on without them.
    bool publishActions();

    ShortcutsActions& actions() { return m_actions; }

private:
    capture::URLCommandServices commandServices();

    Services m_services;
    LibraryCommandLink m_libraryCommand;
    ShortcutsActions m_actions;
    ShortcutsDBusService m_actionsService;
};

}  // namespace app
