#include "app/Application.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QUrl>

#include "app/FirstRunNotice.h"
#include "app/LaunchTiming.h"
#include "app/WindowFileMenu.h"
#include "capture/CaptureCoordinator.h"
#include "capture/CaptureRequest.h"
#include "foundation/Log.h"
#include "library/CaptureLibraryItem.h"
#include "library/HistoryFiles.h"
#include "library/HistoryIndexDamage.h"
#include "library/HistoryRecovery.h"
#include "library/view/CaptureLibraryThumbnail.h"
#include "notch/NotchPeek.h"
#include "notch/NotchSheetLayout.h"
#include "recorder/PointerActivityRecorder.h"
#include "platform/QtMainThreadPoster.h"
#include "platform/linux/X11DisplayLoss.h"
#include "platform/ScreenProvider.h"
#include "platform/ScreenSource.h"
#include "settings/AfterCaptureSettings.h"
#include "settings/Settings.h"
#include "ui/widgets/CanvasToolbar.h"
#include "ui/widgets/EditorCloseGuard.h"

namespace app {

namespace fs = std::filesystem;

namespace {

// A finished recording whose history row couldn't be saved: why, and where it is.
notch::NotchNotice recordingNotInHistoryNotice(capture::SaveProblem problem, const fs::path& session) {
    return {.symbol = "exclamationmark.triangle",
            .title = "Recording not saved to History",
            .detail = std::string(capture::describe(problem)) + " It is kept in “" + session.filename().string() +
                      "” (" + session.parent_path().string() + ") and shows in the Library.",
            .detailLines = 2,
            .duration = std::chrono::duration<double>(8)};
}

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

// The capture modes the notch's tiles name, as the coordinator takes them.
capture::CaptureAction captureAction(notch::NotchCaptureAction action) {
    switch (action) {
        case notch::NotchCaptureAction::screenshot: return capture::CaptureAction::screenshot;
        case notch::NotchCaptureAction::record: return capture::CaptureAction::record;
        case notch::NotchCaptureAction::gif: return capture::CaptureAction::gif;
        case notch::NotchCaptureAction::scroll: return capture::CaptureAction::scroll;
        case notch::NotchCaptureAction::text: return capture::CaptureAction::text;
    }
    return capture::CaptureAction::screenshot;
}

}  // namespace

Application::Application(std::unique_ptr<PlatformServices> services)
    : m_platform(std::move(services)),
      m_defaults(platform::Defaults::standardFile()),
      m_windowExclusion(m_defaults, m_scheduler),
      m_screens(*m_platform->screenProvider),
      m_notch(*m_platform, {.clock = m_clock,
                            .scheduler = m_scheduler,
                            .defaults = m_defaults,
                            .screens = m_screens,
                            .windowExclusion = m_windowExclusion}),
      m_context{.clock = m_clock,
                .scheduler = m_scheduler,
                .defaults = m_defaults,
                .screens = m_screens,
                .windowExclusion = m_windowExclusion,
                .notices = m_notch},
      m_library(*m_platform, m_context, m_notch),
      m_capture(*m_platform, m_context, m_notch, m_library),
      m_preview(*m_platform, m_context, m_library, m_capture),
      m_libraryWindow(*m_platform, m_context, m_notch, m_library, m_preview,
                      [this] { m_capture.coordinator().toggle(); }),
      m_commands({.coordinator = m_capture.coordinator(),
                  .recorder = m_capture.recorder(),
                  .library = m_library.model(),
                  .scheduler = m_scheduler,
                  .screens = m_screens,
                  .screenSource = *m_platform->screenSource,
                  .cancelOverlay = [this] { m_capture.cancelOverlay(); }}),
      m_delegate(delegateServices()),
      m_desktop(*m_platform, m_context,
                {.notch = m_notch,
                 .library = m_library,
                 .capture = m_capture,
                 .preview = m_preview,
                 .delegate = m_delegate}),
      m_settingsViews({.platform = *m_platform,
                       .defaults = m_defaults,
                       .notch = m_notch,
                       .capture = m_capture,
                       .preview = m_preview,
                       .libraryWindow = m_libraryWindow,
                       .desktop = m_desktop}) {
    // Hover tips show after 350 ms everywhere.
    ui::installEditorTipStyle();
    // A settings file that can't be written is told once, with the file and the cause; the
    // changes stay in use meanwhile.
    const auto tellSettingsNotSaved = [this](const QString& problem) {
        m_context.notices.post({.symbol = "exclamationmark.triangle",
                                .title = "Settings not saved",
                                .detail = problem.toStdString(),
                                .isPrompt = true});
    };
    QObject::connect(&m_defaults, &platform::Defaults::saveFailed, &m_defaults, tellSettingsNotSaved);
    if (const auto& problem = m_defaults.saveProblem()) tellSettingsNotSaved(QString::fromStdString(*problem));
    // The links that point up the construction order, set now that both ends exist.
    m_capture.setPresentation(&m_preview);
    m_preview.setOpenSettings([this] { m_notch.presenter().showSettings(false); });
    // The editor and Studio windows carry the application's File menu: the capture command and
    // "Show Library".
    const auto addFileMenu = [this](QMainWindow& window) {
        addWindowFileMenu(window, {.captureTitle = [this] { return m_capture.coordinator().captureMenuTitle(); },
                                   .toggleCapture = [this] { m_capture.coordinator().toggle(); },
                                   .showLibrary = [this] { m_library.model().openLibrary(); }});
    };
    m_preview.editors().setOnWindowMade(addFileMenu);
    m_preview.studios().setOnWindowMade(addFileMenu);
    m_capture.recorder().setRequestQuit([this] { m_delegate.confirmQuit(); });
    // The recorder's stand-in for leaving our windows out of its frames: the cards keep off
    // what it records, and the exclusion's changes (a new window, the setting) apply at once.
    m_capture.recorder().setKeepOutOfRecording(
        [this](std::optional<QRectF> region) { m_preview.keepCardsOutOf(region); });
    m_windowExclusion.setRecorderReapply([this] { m_capture.recorder().reapplyContentFilter(); });
    m_library.setActiveRecordingSession(
        [this] { return m_capture.recorder().manager().currentRecordingSessionURL(); });
    m_capture.recorder().setOnFinishRecording(
        [this](const fs::path& session, std::optional<std::uint32_t> displayID) { finishRecording(session, displayID); });
    m_gifFinish = makeGIFRecordingFinish();
    m_capture.recorder().setOnFinishGIFRecording(
        [this](const recorder::RecordingSession& session, std::optional<std::uint32_t> displayID) {
            m_gifFinish->finishGIFRecording(session, displayID,
                                            [this](const recorder::RecordingSession& kept, std::optional<std::uint32_t> display) {
                                                finishRecording(kept.directoryURL(), display);
                                            });
        });
    // The Library's new-capture button rests while a recording or a scrolling capture runs.
    m_libraryWindow.setCaptureBusy([this] {
        return m_capture.recorder().manager().state() != recorder::ScreenRecordingState::idle ||
               m_capture.scrollSession().isActive();
    });
    QObject::connect(&m_capture.recorder().manager(), &recorder::ScreenRecordingManager::stateChanged,
                     &m_capture.recorder().manager(),
                     [this] { m_libraryWindow.refreshCaptureBusy(); });
    QObject::connect(&m_capture.scrollSession(), &capture::ScrollCaptureSession::isActiveChanged,
                     &m_capture.scrollSession(),
                     [this] { m_libraryWindow.refreshCaptureBusy(); });
    // The tray item follows the recorder: a red dot (pause bars while paused) and the time.
    const auto showRecorderInTray = [this] {
        m_desktop.presence().menuBarItem().recorderChanged(m_capture.recorder().state(),
                                                           m_capture.recorder().manager().elapsedTime());
    };
    for (const auto changed : {&recorder::ScreenRecordingManager::stateChanged,
                               &recorder::ScreenRecordingManager::elapsedTimeChanged}) {
        QObject::connect(&m_capture.recorder().manager(), changed, &m_capture.recorder().manager(),
                         showRecorderInTray);
    }
    // The notch's recording pill follows and drives the recorder.
    m_notch.recordingRelay().attach(&m_capture.recorder().pillLink());
    m_notch.setSheetHooks({
        .toggleCapture = [this] { m_capture.coordinator().toggle(); },
        .capture =
            [this](notch::NotchCaptureAction action) {
                m_capture.coordinator().capture(captureAction(action));
            },
        .refreshLibrary = [this] { m_library.model().refresh(); },
        .microphoneName = [this](std::string_view id) { return m_capture.microphoneName(id); },
        .libraryItems =
            [this] {
                std::vector<notch::NotchPeekItem> items;
                for (const library::CaptureLibraryItem& item : m_library.model().items())
                    items.push_back({.id = item.id,
                                     .displayTitle = item.displayTitle(),
                                     .createdAt = item.createdAt,
                                     .isVideo = item.isVideo,
                                     .fileURL = item.fileURL});
                return items;
            },
        .watchLibrary =
            [this](QObject* context, std::function<void()> changed) {
                QObject::connect(&m_library.model(), &library::CaptureLibraryModel::itemsChanged,
                                 context, std::move(changed));
            },
        .bringBack =
            [this](const notch::NotchPeekItem& item) {
                const auto screen = m_screens.targetScreen(/*preferPointer=*/true);
                m_preview.bringBack(item.fileURL, item.isVideo,
                                    screen ? std::optional(screen->displayID) : std::nullopt);
            },
        .makeThumbnail = [this](const notch::NotchPeekItem& peeked, QWidget* parent) -> QWidget* {
            for (const library::CaptureLibraryItem& item : m_library.model().items()) {
                if (item.id != peeked.id) continue;
                auto* view = new library::CaptureLibraryThumbnail(m_libraryWindow.thumbnails(), parent);
                view->setItem(item);
                return view;
            }
            return nullptr;
        },
    });
    // settings.json edited by hand while the program runs: what is applied once is applied
    // again (the views follow every change by themselves).
    m_defaults.watchFile();
    QObject::connect(&m_defaults, &platform::Defaults::changedOnDisk, &m_defaults, [this](const QStringList& keys) {
        const auto has = [&keys](std::string_view key) {
            return keys.contains(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())));
        };
        if (has(settings::appAppearance.key)) m_desktop.presence().applyAppearance();
        if (has(settings::appIconStyle.key)) m_desktop.presence().applyIconStyle();
        if (has(settings::showsDockIcon.key)) m_desktop.dockIcon().apply();
        if (has(settings::captureHotkey.key)) m_capture.hotkeys().registerHotkeys();
    });
    m_delegate.setOnOpenFiles([this](const std::vector<QUrl>& files) {
        m_library.openImageFiles(
            files, [this](const fs::path& file) { m_preview.openAnnotationEditor(file); });
    });
}

// Called while the delegate is built: every module it reaches exists already.
AppDelegate::Services Application::delegateServices() {
    return {
        .clock = m_clock,
        .recorder = m_capture.recorder(),
        .routeCommand = [this](const QUrl& url) { m_commands.routeURLCommand(url); },
        .openLibrary = [this] { m_library.model().openLibrary(); },
        .showFirstRunNotice =
            [this] {
                notch::NotchNotice notice = firstRunNotice(m_defaults, m_platform->screenProvider->screens(),
                                                           [this] { m_library.model().openLibrary(); });
                // The notice has done its job once the user captures; it would otherwise outrank
                // the recording pill and hide the way to stop.
                QObject::connect(
                    &m_capture.coordinator(), &capture::CaptureCoordinator::captureStarted, &m_capture.coordinator(),
                    [this, id = notice.id] { m_notch.dismiss(id); }, Qt::SingleShotConnection);
                m_notch.post(std::move(notice));
            },
        .lastOutsideClickDismissal =
            [this] { return m_notch.presenter().lastOutsideClickDismissal(); },
        .flushPendingDrafts = [this] { m_library.studioProjects().flushPendingDrafts(); },
        .keepUnsavedEditorEdits = [this] { m_preview.editors().keepUnsavedEdits(); },
        .askToFinishRecording = &askToFinishRecording,
        .addRecordingToHistory =
            [this](const fs::path& session) { m_library.addRecordingToHistory(session); },
        .terminate = [this] { terminateProgram(); },
    };
}

void Application::finishRecording(const fs::path& session, std::optional<std::uint32_t> displayID) {
    auto movie = m_library.history().addRecording(session);
    m_library.projects().reload();
    if (!movie) {
        // The recording is whole in its folder, and the Library lists it from there; only its
        // history row is missing. The card comes all the same.
        foundation::log::notice("Couldn't enter the recording in the history: " + movie.error().description);
        m_context.notices.post(recordingNotInHistoryNotice(capture::saveProblem(movie.error().code), session));
    }
    m_preview.showRecording(movie ? *movie : session / recorder::RecordingSession::kScreenMovie, displayID);
}

std::unique_ptr<GIFRecordingFinish> Application::makeGIFRecordingFinish() {
    GIFRecordingFinish::Hooks hooks{
        .showNotice = [this](notch::NotchNotice notice) { m_context.notices.post(std::move(notice)); },
        .dismissNotice = [this](std::optional<foundation::Uuid> id) { m_context.notices.dismiss(id); },
        .loadOptions = [this] { return studio::GIFExportOptions::load(m_defaults); },
        .addToHistory = [this](const fs::path& gif) -> std::expected<fs::path, std::string> {
            auto stored = m_library.history().addScreenshot(gif);
            if (!stored) return std::unexpected(stored.error().description);
            return *stored;
        },
        .closeQuickLook = [this] { m_preview.closeQuickLook(); },
        .copyToClipboard = [this](const fs::path& file) { return m_preview.copyImageFile(file); },
        .thumbnail = [](const fs::path& file, int maxPixelSize) { return library::downsampledImage(file, maxPixelSize); },
        .showCard =
            [this](const fs::path& file, QImage thumbnail, bool announcesCopy, std::optional<std::uint32_t> display) {
                m_preview.showGIF(file, thumbnail, announcesCopy, display);
            },
        .reloadRecentCaptures = [this] { m_library.model().refresh(); },
        .keepRecording =
            [this](const recorder::RecordingSession& session) {
                m_library.addRecordingToHistory(session.directoryURL());
            },
    };
    auto folder = studio::RecordingStudioExporter::outputFolder();
    studio::GIFRecording::Services services{*m_platform->assetProbe,
                                            *m_platform->compositionReading,
                                            *m_platform->movieReader,
                                            *m_platform->movieWriters,
                                            recorder::defaultPointerArtwork(*m_platform->cursor),
                                            folder ? *folder : fs::temp_directory_path()};
    return std::make_unique<GIFRecordingFinish>(std::move(hooks), std::move(services), platform::mainThreadPoster());
}

Application::~Application() {
    // The preview module goes before the capture module that points at it.
    m_capture.setPresentation(nullptr);
    m_capture.recorder().setOnFinishRecording({});
    m_capture.recorder().setOnFinishGIFRecording({});
    m_capture.recorder().setRequestQuit({});
    m_capture.recorder().setKeepOutOfRecording({});
    m_windowExclusion.setRecorderReapply({});
    m_notch.recordingRelay().attach(nullptr);
    m_library.setActiveRecordingSession({});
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

void Application::terminateProgram() {
    // An editor with unsaved edits asks first, and once it has closed the quit is asked for
    // again from the start, so a recording begun while the editor asked is not cut off. Qt's
    // own quit would close the other windows and the tray item, then give up at the editor
    // that asks, leaving the program running unseen.
    if (!platform::isDisplayLost() && !m_endingWithoutAsking &&
        !ui::EditorCloseGuard::closeGuardedWindows([this] { m_delegate.confirmQuit(); })) {
        return;
    }
    // A GIF still being made would hold the end up for as long as its render takes.
    m_gifFinish->giveUpForQuit();
    m_terminated = true;
    // Without a display, quitting would close every window through a dead connection (and a
    // window may ask before it closes): the display's loss ends the process instead.
    if (!platform::isDisplayLost()) QCoreApplication::quit();
}

namespace {

// The session ends soon after a logout's signal: whatever the save has not done by then is
// left to the recovery at the next launch.
constexpr double kSaveLimit = 5;

}  // namespace

void Application::quitForSignal() {
    // exit, not quit: quit asks every window to close, and an editor whose edits couldn't be
    // kept would ask and hold the end of the session up.
    m_scheduler.schedule(kSaveLimit, [] { QCoreApplication::exit(0); });
    m_endingWithoutAsking = true;
    m_delegate.quitWithoutAsking();
}

void Application::finishForLostDisplay() {
    m_delegate.quitWithoutAsking();
    // The save's steps come back to this thread as posted calls; timers and windows are gone
    // with the display.
    const QDeadlineTimer deadline(std::chrono::milliseconds(static_cast<int>(kSaveLimit * 1000)));
    while (!m_terminated && !deadline.hasExpired()) {
        QCoreApplication::sendPostedEvents();
        if (!m_terminated) QThread::msleep(5);
    }
}

void Application::start(const LaunchArguments& launch) {
    DesktopPresence& presence = m_desktop.presence();
    DockIconPolicy& dockIcon = m_desktop.dockIcon();

    // Before launch finishes.
    presence.applyAppearance();

    // Launch finished, in this order.
    dockIcon.install();
    // A regular policy has applied the icon style already, from install().
    if (dockIcon.activationPolicy() != ActivationPolicy::regular) presence.applyIconStyle();
    presence.installMenuBarItem();
    // Without a tray host the item stays hidden; the program works on without it.
    if (presence.menuBarItem().isInTray()) noteLaunchStep("tray icon shown");
    presence.startNotchTracking();
    settings::migrateAfterCaptureSettings(m_defaults);
    // Captures a killed run left unindexed come back; storage is made private.
    (void)library::recoverHistoryAtLaunch(m_library.history());
    m_capture.installShortcut();
    presence.loadRecentThumbnails();
    presence.startUpdater();
    // Interrupted recordings come back without holding up the launch.
    m_scheduler.schedule(0, [this] { m_library.recoverInterruptedRecordings(); });
    m_commands.publishActions();

    m_delegate.handleOpenedURLs(launch.urls);
    // Library entries and settings set aside at load are told before the launch's surface
    // opens: a prompt stays over the Library's sheet, and it waits to be dismissed. One prompt
    // holds both when both were.
    std::string title;
    std::string detail;
    const auto add = [&](const std::string& what, const std::string& why) {
        title += (title.empty() ? "" : "; ") + what;
        detail += (detail.empty() ? "" : " ") + why;
    };
    if (const auto& problem = m_library.history().loadProblem()) add(library::headline(*problem), library::describe(*problem));
    if (const auto& problem = m_defaults.loadProblem()) add("Settings were reset", *problem);
    if (!title.empty()) {
        m_context.notices.post(
            {.symbol = "exclamationmark.triangle", .title = title, .detail = detail, .isPrompt = true});
    }
    m_scheduler.schedule(0, [this, startedInBackground = launch.startedInBackground] {
        m_delegate.finishLaunch({.startedInBackground = startedInBackground,
                                 .isFirstLaunch = m_desktop.dockIcon().isFirstLaunch()});
    });
}

}  // namespace app
