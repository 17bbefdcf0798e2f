#include "app/commands/CommandsModule.h"

#include "app/commands/URLCommands.h"
#include "library/CaptureLibraryModel.h"
#include "platform/ScreenLookup.h"
#include "platform/ScreenSource.h"

namespace app {

CommandsModule::CommandsModule(Services services)
    : m_services(services),
      m_libraryCommand(services.library),
      m_actions({
          .recorder = services.recorder,
          .scheduler = services.scheduler,
          .captureFullScreen =
              [&coordinator = services.coordinator](ShortcutsActions::FileDone done) {
                  coordinator.captureFullScreen(std::move(done));
              },
          .captureScreenshotWithOverlay =
              [&coordinator = services.coordinator](ShortcutsActions::FileDone done) {
                  coordinator.captureScreenshotWithOverlay(std::move(done));
              },
          .captureText =
              [&coordinator = services.coordinator](
                  std::function<void(capture::CaptureCoordinator::Outcome)> done) {
                  coordinator.performCapture(capture::CaptureAction::text, std::move(done));
              },
          .cancelOverlay = services.cancelOverlay,
          .targetDisplayID =
              [&screens = services.screens] {
                  const auto screen = screens.targetScreen(false);
                  return screen ? platform::ScreenLookup::displayID(*screen) : std::nullopt;
              },
          .displays = [&source = services.screenSource] { return source.displays(); },
          .startRecording =
              [&coordinator = services.coordinator](std::uint32_t displayID,
                                                    std::function<void()> started) {
                  coordinator.startRecording(displayID, std::move(started));
              },
      }),
      m_actionsService(m_actions) {}

void CommandsModule::routeURLCommand(const QUrl& url) {
    app::routeURLCommand(url, commandServices());
}

bool CommandsModule::publishActions() { return m_actionsService.publish(); }

capture::URLCommandServices CommandsModule::commandServices() {
    return {
        .coordinator = m_services.coordinator,
        .recorder = m_services.recorder,
        .library = m_libraryCommand,
        // Failures (already recording, no display) are dropped: a URL has nobody to tell.
        .startRecordingOnTargetScreen = [this] { (void)m_actions.startScreenRecording(); },
        // The Library shows in the notch or in its own window, which takes the keyboard
        // itself; there is nothing else to bring forward.
        .activateApplication = [] {},
    };
}

}  // namespace app
