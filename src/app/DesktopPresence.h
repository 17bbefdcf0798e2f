#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/MenuBarItem.h"
#include "app/AppAppearance.h"
#include "app/AppIconStyle.h"
#include "app/DockMenu.h"
#include "app/UpdaterManager.h"
#include "notch/NotchHoverTracker.h"
#include "preview/RecentCaptureThumbnails.h"

namespace foundation {
class Clock;
class Scheduler;
}  // namespace foundation
namespace platform {
class Defaults;
class DesktopSettings;
class StatusItem;
class Updater;
}  // namespace platform
namespace notch {
class NotchPresenter;
}
namespace library {
class ScreenshotHistoryStore;
}

namespace platform {
class ScreenLookup;
}

namespace app {

// How the program shows itself on the desktop, apart from its windows: the tray item and its
// menu, the appearance and icon style, the update service, and the notch's hover tracking.
// Made by the Application from its services; the launch sequence calls the steps below in its
// order. Main thread only.
class DesktopPresence {
public:
    // Everything must outlive the presence.
    struct Services {
        platform::Defaults& defaults;
        const foundation::Clock& clock;
        foundation::Scheduler& scheduler;
        const platform::ScreenLookup& screens;
        notch::NotchPresenter& notch;
        platform::StatusItem& statusItem;
        const platform::DesktopSettings& desktopSettings;
        platform::Updater& updater;
        // What the menu shows and does, apart from the notch's Library and Settings, which it
        // opens itself.
        std::function<std::string()> captureTitle;
        std::function<void()> toggleCapture;
        std::function<void()> recordScreen;
        std::function<shortcuts::HotkeyShortcut()> currentShortcut;
        std::function<std::vector<library::ScreenshotHistoryItem>()> recentItems;
        // When set, the recent captures' thumbnails are made again whenever it changes.
        library::ScreenshotHistoryStore* history = nullptr;
        std::function<void(const library::ScreenshotHistoryItem&)> openRecent;
        std::function<void()> quit;
        std::function<bool()> isCaptureOverlayActive;
        std::function<void()> refreshLibrary;
    };

    explicit DesktopPresence(Services services);

    // Before launch finishes: the stored appearance.
    void applyAppearance() { m_appearance.applyStored(); }
    // Launch, in this order: the icon style, the tray item, the notch's pointer watch; later
    // the update service.
    void applyIconStyle() { m_iconStyle.applyStored(); }
    void installMenuBarItem() { m_menuBarItem.install(); }
    void startNotchTracking() { m_hover.start(); }
    // Makes the thumbnails of the recent captures for the menu (in the background).
    void loadRecentThumbnails();
    void startUpdater() { m_updater.startUpdater(); }

    AppAppearanceSettings& appearance() { return m_appearance; }
    AppIconStyleSettings& iconStyle() { return m_iconStyle; }
    UpdaterManager& updater() { return m_updater; }
    MenuBarItem& menuBarItem() { return m_menuBarItem; }
    notch::NotchHoverTracker& hoverTracker() { return m_hover; }

    // The menu's services as the tray item's menu uses them.
    DockMenu::Services menuServices() const;

private:
    Services m_services;
    AppAppearanceSettings m_appearance;
    AppIconStyleSettings m_iconStyle;
    UpdaterManager m_updater;
    notch::NotchHoverTracker m_hover;
    preview::RecentCaptureThumbnails m_thumbnails;
    MenuBarItem m_menuBarItem;
};

}  // namespace app
