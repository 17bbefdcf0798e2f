#include "app/Application.h"

#include <chrono>
#include <string>
#include <system_error>

#include <QApplication>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPushButton>
#include <QUrl>

#include "app/FirstRunNotice.h"
#include "app/LaunchTiming.h"
#include "app/URLCommands.h"
#include "settings/AfterCaptureSettings.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "notch/view/NotchPanel.h"
#include "platform/ScreenProvider.h"
#include "platform/ScreenSource.h"

namespace app {

namespace fs = std::filesystem;

namespace {

constexpr double kHotkeyNoticeDelay = 1.5;

// "You're still recording", with "Cancel" as the default button.
QuitWhileRecordingChoice askToFinishRecording() {
    QMessageBox alert;
    alert.setIcon(QMessageBox::Warning);
    alert.setText(QStringLiteral("You're still recording"));
    alert.setInformativeText(QStringLiteral(
        "Kestrel Capture will finish and save the recording before quitting. This can take a "
        "moment for a long recording."));
    QPushButton* cancel = alert.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    QPushButton* finish =
        alert.addButton(QStringLiteral("Finish Recording and Quit"), QMessageBox::AcceptRole);
    alert.setDefaultButton(cancel);
    alert.setEscapeButton(cancel);
    alert.exec();
    return alert.clickedButton() == finish ? QuitWhileRecordingChoice::finishAndQuit
                                           : QuitWhileRecordingChoice::cancel;
}

// The type of a file by its name's extension alone, as the opened files are judged.
bool isImageFile(const fs::path& file) {
    if (!file.has_extension()) return false;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QString::fromStdString(file.string()),
                                                           QMimeDatabase::MatchExtension);
    return type.isValid() && !type.isDefault() && type.name().startsWith(QLatin1String("image/"));
}

}  // namespace

Application::Application(std::unique_ptr<PlatformServices> services)
    : m_platform(std::move(services)),
      m_defaults(platform::Defaults::standardFile()),
      m_windowExclusion(m_defaults, m_scheduler),
      m_screens(*m_platform->screenProvider),
      m_notch({
          .clock = m_clock,
          .scheduler = m_scheduler,
          .screens = m_screens,
          .defaults = m_defaults,
          // The panel is made on the first showing, by which time m_notch exists.
          .makePanel = notch::makeNotchPanelFactory(
              *m_platform->windowShape,
              {.dismissNotice = [this](const foundation::Uuid& id) { m_notch.dismissNotice(id); },
               .scrolling = &m_scrollFeedback},
              m_clock),
          .captureExclusion = &m_windowExclusion,
      }),
      m_history(*m_platform->movieReader),
      m_ownWindows([this](const QWidget& window) {
          return m_windowExclusion.keepsShownForScreenshot(window);
      }),
      m_capturer(*m_platform->screenSource, m_ownWindows),
      m_overlay({
          .screenSource = *m_platform->screenSource,
          .defaults = m_defaults,
          .scheduler = m_scheduler,
      }),
      m_countdown(m_scheduler, m_platform->screenProvider.get(), m_platform->inputMonitor.get()),
      m_scrollFeedback(m_notch),
      m_scroll({
          .capturer = m_capturer,
          .screens = *m_platform->screenSource,
          .input = *m_platform->input,
          .scheduler = m_scheduler,
          .clock = m_clock,
          .feedback = m_scrollFeedback,
          .defaults = &m_defaults,
      }),
      m_textRecognition(*m_platform->textRecognizer),
      m_export(m_defaults, *m_platform->imageCodec, *m_platform->pasteboard, &m_history),
      m_posterFrames(*m_platform->movieReader),
      m_previewCards(m_scheduler,
                     {
                         .defaults = m_defaults,
                         .exporter = m_export,
                         .pasteboard = *m_platform->pasteboard,
                         .workspace = *m_platform->workspace,
                         .history = m_history,
                         .textRecognition = m_textRecognition,
                         .uploader = m_uploader,
                         .showNotice = noticePoster(),
                         .dismissNotice =
                             [this](std::optional<foundation::Uuid> id) { m_notch.dismissNotice(id); },
                         .loadPosterFrame =
                             [this](const fs::path& movie, int maxPixelSize,
                                    std::function<void(QImage)> done) {
                                 m_posterFrames.load(movie, maxPixelSize, std::move(done));
                             },
                     }),
      m_previewPlacement(m_screens, m_scheduler, m_platform->windowShape.get()),
      m_quickLook(m_previewCards.stack(),
                  {.movies = m_platform->movieReader.get(), .clock = m_clock, .scheduler = m_scheduler},
                  &m_screens),
      m_previewPanel({
          .cards = m_previewCards,
          .placement = m_previewPlacement,
          .captureExclusion = m_windowExclusion,
          .windowShape = *m_platform->windowShape,
          .screens = m_screens,
          .clock = m_clock,
          .scheduler = m_scheduler,
          .quickLook = &m_quickLook,
          .keyMonitor = m_platform->inputMonitor.get(),
      }),
      m_textFeedback(noticePoster()),
      m_recorder(noticePoster()),
      m_overlayLink(m_overlay),
      m_countdownLink(m_countdown),
      m_scrollLink(m_scroll),
      m_coordinator({
          .overlay = m_overlayLink,
          .countdown = m_countdownLink,
          .scroll = m_scrollLink,
          .recorder = m_recorder,
          .capturer = m_capturer,
          .screenSource = *m_platform->screenSource,
          .screens = m_screens,
          .pasteboard = *m_platform->pasteboard,
          .defaults = m_defaults,
          .sound = m_sound,
          .recognizeText =
              [this](const fs::path& file, std::function<void(std::string)> done) {
                  m_textRecognition.recognizeText(file, &m_coordinator, std::move(done));
              },
          .showNotice = noticePoster(),
          .textFeedback = m_textFeedback,
          .closeQuickLook = [this] { m_quickLook.close(); },
          .history = &m_history,
      }),
      m_hotkeys(*m_platform->hotkeys, m_defaults),
      m_dockIcon({
          .defaults = m_defaults,
          .storageRoot = foundation::storageRoot(),
          .hasVisibleAppWindow = &DockIconPolicy::qtHasVisibleAppWindow,
          // Called from start(), when m_presence exists.
          .applyIconStyle = [this] { m_presence.applyIconStyle(); },
      }),
      m_libraryModel(m_history, m_scheduler),
      m_libraryCommand(m_libraryModel),
      m_actions({
          .recorder = m_recorder,
          .scheduler = m_scheduler,
          .captureFullScreen =
              [this](ShortcutsActions::FileDone done) {
                  m_coordinator.captureFullScreen(std::move(done));
              },
          .captureScreenshotWithOverlay =
              [this](ShortcutsActions::FileDone done) {
                  m_coordinator.captureScreenshotWithOverlay(std::move(done));
              },
          .captureText =
              [this](std::function<void(capture::CaptureCoordinator::Outcome)> done) {
                  m_coordinator.performCapture(capture::CaptureAction::text, std::move(done));
              },
          .cancelOverlay = [this] { m_overlay.finish(std::nullopt); },
          .targetDisplayID =
              [this] {
                  const auto screen = m_screens.targetScreen(false);
                  return screen ? platform::ScreenLookup::displayID(*screen) : std::nullopt;
              },
          .displays = [this] { return m_platform->screenSource->displays(); },
          .startRecording =
              [this](std::uint32_t displayID) { m_coordinator.startRecording(displayID); },
      }),
      m_delegate({
          .clock = m_clock,
          .recorder = m_recorder,
          .routeCommand = [this](const QUrl& url) { routeURLCommand(url, commandServices()); },
          .openLibrary = [this] { m_libraryModel.openLibrary(); },
          .showFirstRunNotice =
              [this] {
                  postNotice(firstRunNotice(m_defaults, m_platform->screenProvider->screens(),
                                            [this] { m_libraryModel.openLibrary(); }));
              },
          .lastOutsideClickDismissal = [this] { return m_notch.lastOutsideClickDismissal(); },
          .flushPendingDrafts = [this] { m_studioProjects.flushPendingDrafts(); },
          .askToFinishRecording = &askToFinishRecording,
          .addRecordingToHistory = [this](const fs::path& session) { addRecordingToHistory(session); },
          .terminate = [] { QCoreApplication::quit(); },
      }),
      m_actionsService(m_actions),
      m_presence({
          .defaults = m_defaults,
          .clock = m_clock,
          .scheduler = m_scheduler,
          .screens = m_screens,
          .notch = m_notch,
          .statusItem = *m_platform->statusItem,
          .desktopSettings = *m_platform->desktopSettings,
          .updater = *m_platform->updater,
          .captureTitle = [this] { return m_coordinator.captureMenuTitle(); },
          .toggleCapture = [this] { m_coordinator.toggle(); },
          .recordScreen = [this] { m_coordinator.capture(capture::CaptureAction::record); },
          .currentShortcut = [this] { return m_hotkeys.currentShortcut(); },
          .recentItems = [this] { return m_history.recentItems(); },
          .history = &m_history,
          // A recent capture comes back as the top card of the preview stack.
          .openRecent =
              [this](const library::ScreenshotHistoryItem& item) {
                  if (item.kind == PreviewMediaKind::video)
                      m_previewCards.afterCapture().bringBackVideo(item.fileURL());
                  else
                      m_previewCards.afterCapture().bringBackImage(item.fileURL());
                  m_previewPanel.show(std::nullopt);
              },
          .quit = [this] { requestQuit(); },
          .isCaptureOverlayActive = [this] { return m_overlay.isActive(); },
          .refreshLibrary = [this] { m_libraryModel.refresh(); },
      }) {
    m_scrollFeedback.attach(m_scroll);
    m_hotkeys.setCaptureToggle([this] { m_coordinator.toggle(); });
    wireServices();
}

void Application::wireServices() {
    m_libraryModel.setOpenWindow([this] {
        foundation::log::diagnostic("Library opened");
        m_notch.showLibrary(std::nullopt, std::nullopt, false);
    });
    m_openAnnotationEditor = [](const fs::path& file) {
        foundation::log::notice("The screenshot editor is not available yet; not opening " +
                                file.string());
    };
    m_openRecordingStudio = [this](const fs::path& file) {
        const fs::path session = m_history.studioURL(file);
        foundation::log::notice("The recording Studio is not available yet; not opening " +
                                session.string());
        // A Studio already showing this recording takes the place of its cards.
        if (m_studioProjects.hasLoadedModel(session)) {
            m_previewCards.stack().dismissItemsMatching(session);
        }
    };
    m_previewCards.setPanel(&m_previewPanel);
    m_previewCards.setDialogs(&m_previewDialogs);
    m_previewCards.setQuickLook(&m_quickLook);
    m_previewPanel.onAnnotate = m_openAnnotationEditor;
    m_previewPanel.onEditVideo = m_openRecordingStudio;
    m_coordinator.setOnShowPreview(
        [this](const fs::path& file, std::optional<std::uint32_t> displayID) {
            return showPreview(file, displayID);
        });
    m_delegate.setOnOpenFiles([this](const std::vector<QUrl>& files) { openImageFiles(files); });
}

void Application::openImageFiles(const std::vector<QUrl>& files) {
    for (const QUrl& url : files) {
        if (!url.isLocalFile()) continue;
        const fs::path file = url.toLocalFile().toStdString();
        if (!isImageFile(file)) continue;
        // A failed import is printed by the store.
        if (auto imported = m_history.addScreenshot(file)) m_openAnnotationEditor(*imported);
    }
}

capture::AppCommandServices Application::commandServices() {
    return {
        .coordinator = m_coordinator,
        .recorder = m_recorder,
        .library = m_libraryCommand,
        // Failures (already recording, no display) are dropped: a URL has nobody to tell.
        .startRecordingOnTargetScreen = [this] { (void)m_actions.startScreenRecording(); },
        // The Library shows in the notch or in its own window, which takes the keyboard
        // itself; there is nothing else to bring forward.
        .activateApplication = [] {},
    };
}

void Application::handleForwardedArguments(const QStringList& arguments) {
    const auto urls = LaunchArguments::acceptForwarded(arguments);
    // The autostart entry of a program that already runs: nothing to do.
    if (urls.empty() && arguments.contains(QLatin1String(LaunchArguments::kBackgroundFlag))) {
        return;
    }
    if (urls.empty()) {
        m_delegate.handleReopen();
        return;
    }
    m_delegate.handleOpenedURLs(urls);
}

void Application::requestQuit() { m_delegate.confirmQuit(); }

Application::~Application() = default;

void Application::start(const LaunchArguments& launch) {
    // Before launch finishes.
    m_presence.applyAppearance();

    // Launch finished, in this order.
    m_dockIcon.install();
    // A regular policy has applied the icon style already, from install().
    if (m_dockIcon.activationPolicy() != ActivationPolicy::regular) m_presence.applyIconStyle();
    m_presence.installMenuBarItem();
    // Without a tray host the item stays hidden; the program works on without it.
    if (m_presence.menuBarItem().isInTray()) noteLaunchStep("tray icon shown");
    m_presence.startNotchTracking();
    settings::migrateAfterCaptureSettings(m_defaults);
    postHotkeyNotice();
    m_presence.loadRecentThumbnails();
    m_presence.startUpdater();
    // Interrupted recordings come back without holding up the launch.
    m_scheduler.schedule(0, [this] { recoverInterruptedRecordings(); });
    m_actionsService.publish();

    m_delegate.handleOpenedURLs(launch.urls);
    m_scheduler.schedule(0, [this, startedInBackground = launch.startedInBackground] {
        m_delegate.finishLaunch({.startedInBackground = startedInBackground,
                                 .isFirstLaunch = m_dockIcon.isFirstLaunch()});
    });
}

void Application::recoverInterruptedRecordings() {
    m_projects.recoverInterruptedRecordings({
        .movies = *m_platform->movieReader,
        // Nothing records yet, so no session folder is in use.
        .activeSession = [] { return std::optional<fs::path>(); },
        .addRecording = [this](const fs::path& session) { addRecordingToHistory(session); },
        .announce =
            [](const std::string& message, const std::string& informativeText) {
                QMessageBox alert;
                alert.setIcon(QMessageBox::Information);
                alert.setText(QString::fromStdString(message));
                alert.setInformativeText(QString::fromStdString(informativeText));
                alert.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
                alert.exec();
            },
    });
}

void Application::postHotkeyNotice() {
    m_hotkeys.installHandler();
    m_hotkeys.registerHotkeys();
    const auto& errors = m_hotkeys.registrationErrors();
    const auto failed = errors.find(shortcuts::CaptureHotkeyAction::capture);
    if (failed == errors.end()) return;

    notch::NotchNotice notice;
    if (m_platform->hotkeys->isInstalled()) {
        const std::string shortcut = m_hotkeys.currentShortcut().displayString();
        notice = {
            .symbol = "exclamationmark.triangle",
            .title = shortcut + " is taken",
            .detail = "Another app is using " + shortcut +
                      ", so it won't start a capture. Pick a different shortcut in Settings.",
            .isPrompt = true,
        };
    } else {
        notice = {
            .symbol = "exclamationmark.triangle",
            .title = "Keyboard shortcuts are unavailable",
            .detail = failed->second,
            .duration = std::chrono::duration<double>(4),
        };
    }
    m_scheduler.schedule(kHotkeyNoticeDelay,
                         [this, notice = std::move(notice)] { postNotice(notice); });
}

fs::path Application::showPreview(const fs::path& file, std::optional<std::uint32_t> displayID) {
    // A failed import is printed by the store; the coordinator then keeps the file safe.
    auto imported = m_history.addScreenshot(file);
    if (!imported) return file;
    std::error_code ignored;
    fs::remove(file, ignored);
    if (m_previewCards.afterCapture().handleCapturedScreenshot(*imported))
        m_previewPanel.show(displayID);
    return *imported;
}

void Application::postNotice(notch::NotchNotice notice) { m_notch.showNotice(std::move(notice)); }

std::function<void(notch::NotchNotice)> Application::noticePoster() {
    return [this](notch::NotchNotice notice) { postNotice(std::move(notice)); };
}

void Application::addRecordingToHistory(const fs::path& session) {
    // A failed entry is printed by the store; the session folder stays on disk.
    (void)m_history.addRecording(session);
}

}  // namespace app
