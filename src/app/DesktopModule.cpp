#include "app/DesktopModule.h"

#include "app/AppContext.h"
#include "app/AppDelegate.h"
#include "app/CaptureModule.h"
#include "app/LibraryModule.h"
#include "app/NotchModule.h"
#include "app/PlatformServices.h"
#include "app/PreviewModule.h"
#include "foundation/Paths.h"

namespace app {

DesktopModule::DesktopModule(PlatformServices& platform, const AppContext& context,
                             Modules modules)
    : m_presence({
          .defaults = context.defaults,
          .clock = context.clock,
          .scheduler = context.scheduler,
          .screens = context.screens,
          .notch = modules.notch.presenter(),
          .statusItem = *platform.statusItem,
          .desktopSettings = *platform.desktopSettings,
          .updater = *platform.updater,
          .captureTitle = [&capture = modules.capture] {
              return capture.coordinator().captureMenuTitle();
          },
          .toggleCapture = [&capture = modules.capture] { capture.coordinator().toggle(); },
          .recordScreen =
              [&capture = modules.capture] {
                  capture.coordinator().capture(capture::CaptureAction::record);
              },
          .currentShortcut = [&capture = modules.capture] {
              return capture.hotkeys().currentShortcut();
          },
          .recentItems = [&library = modules.library] { return library.history().recentItems(); },
          .history = &modules.library.history(),
          .openRecent = [&preview = modules.preview](
                            const library::ScreenshotHistoryItem& item) { preview.bringBack(item); },
          .quit = [&delegate = modules.delegate] { delegate.confirmQuit(); },
          .isCaptureOverlayActive = [&capture = modules.capture] {
              return capture.isOverlayActive();
          },
          .refreshLibrary = [&library = modules.library] { library.model().refresh(); },
      }),
      m_dockIcon({
          .defaults = context.defaults,
          .storageRoot = foundation::storageRoot(),
          .hasVisibleAppWindow = &DockIconPolicy::qtHasVisibleAppWindow,
          .applyIconStyle = [this] { m_presence.applyIconStyle(); },
      }),
      m_keys({
          .showSettings = [&notch = modules.notch] { notch.presenter().showSettings(false); },
          .quit = [&delegate = modules.delegate] { delegate.confirmQuit(); },
          .isCaptureOverlayActive = [&capture = modules.capture] { return capture.isOverlayActive(); },
      }) {}

}  // namespace app
