#include "app/DesktopPresence.h"

#include <QApplication>
#include <QMenu>

#include "foundation/Clock.h"
#include "library/ScreenshotHistoryStore.h"
#include "notch/NotchPresenter.h"

namespace app {

DesktopPresence::DesktopPresence(Services services)
    : m_services(std::move(services)),
      m_appearance(m_services.defaults, &m_services.desktopSettings),
      m_iconStyle(m_services.defaults, &drawnAppIconImage,
                  [](const QIcon& icon) { QApplication::setWindowIcon(icon); }),
      m_updater(m_services.updater),
      m_hover({
          .presenter = m_services.notch,
          .clock = m_services.clock,
          .scheduler = m_services.scheduler,
          .screens = m_services.screens,
          .defaults = m_services.defaults,
          .isCaptureOverlayActive = m_services.isCaptureOverlayActive,
          .refreshLibrary = m_services.refreshLibrary,
      }),
      m_menuBarItem({
          .statusItem = m_services.statusItem,
          .notch = m_services.notch,
          .screens = m_services.screens,
          .scheduler = m_services.scheduler,
          .makeMenu = [this] { return DockMenu::makeMenu(true, menuServices()); },
      }) {
    if (m_services.history) {
        QObject::connect(m_services.history, &library::ScreenshotHistoryStore::itemsChanged,
                         &m_thumbnails, [this] { loadRecentThumbnails(); });
    }
}

void DesktopPresence::loadRecentThumbnails() { m_thumbnails.load(m_services.recentItems()); }

DockMenu::Services DesktopPresence::menuServices() const {
    notch::NotchPresenter& notch = m_services.notch;
    const foundation::Clock& clock = m_services.clock;
    return {
        .captureTitle = m_services.captureTitle,
        .toggleCapture = m_services.toggleCapture,
        .recordScreen = m_services.recordScreen,
        .currentShortcut = m_services.currentShortcut,
        .recentItems = m_services.recentItems,
        .thumbnail =
            [this](const library::ScreenshotHistoryItem& item) {
                const auto& images = m_thumbnails.images();
                const auto found =
                    images.find(preview::RecentCaptureThumbnails::thumbnailKey(item));
                return found == images.end() ? QImage() : found->second;
            },
        .openRecent = m_services.openRecent,
        .showLibrary = [&notch] { notch.showLibrary(std::nullopt, std::nullopt, false); },
        .showSettings = [&notch] { notch.showSettings(false); },
        .quit = m_services.quit,
        .now = [&clock] { return clock.now(); },
    };
}

}  // namespace app
