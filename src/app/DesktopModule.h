#pragma once

#include "app/AppKeyCommands.h"
#include "app/DesktopPresence.h"
#include "app/DockIconPolicy.h"

namespace app {

class AppDelegate;
class CaptureModule;
class LibraryModule;
class NotchModule;
class PreviewModule;
struct AppContext;
struct PlatformServices;

// How the program shows itself on the desktop: the tray item and its menu, the appearance and
// icon style, the taskbar icon policy, the update service and the notch's hover tracking. The
// last module: its menu reaches into all the others, and Quit goes to the delegate. The launch
// sequence calls its steps. Main thread only.
class DesktopModule {
public:
    // The modules the menu acts on; each must outlive this one.
    struct Modules {
        NotchModule& notch;
        LibraryModule& library;
        CaptureModule& capture;
        PreviewModule& preview;
        AppDelegate& delegate;
    };

    DesktopModule(PlatformServices& platform, const AppContext& context, Modules modules);
    DesktopModule(const DesktopModule&) = delete;
    DesktopModule& operator=(const DesktopModule&) = delete;

    DesktopPresence& presence() { return m_presence; }
    DockIconPolicy& dockIcon() { return m_dockIcon; }

private:
    DesktopPresence m_presence;
    // After the presence, whose icon style it applies again.
    DockIconPolicy m_dockIcon;
    // The menu's keys, in every window.
    AppKeyCommands m_keys;
};

}  // namespace app
