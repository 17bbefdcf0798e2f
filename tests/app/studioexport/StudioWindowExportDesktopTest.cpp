// Studio windows of the program's opener on recordings made by the ffmpeg command, on a test
// desktop with a private session bus: a part exported (the desktop's notification service, stood
// in for, hears "Video exported", the taskbar progress shows and then clears, the clipboard holds
// the movie), a share with the uploader's progress, and an export with a cut-out camera that
// matches the preview frame for frame; a recording opened again once loaded takes its cards away.
// Around a running export, Escape closes nothing and a close asks first; a recording whose folder
// went says so and leaves the project list; a movie opened directly keeps its pictures private.
// With KC_SHOTS naming a folder, pictures along the way are kept there.

#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QObject>
#include <QPixmap>
#include <QScreen>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVariantMap>
#include <QtTest/QTest>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include "app/StudioWindowOpener.h"
#include "foundation/Clock.h"
#include "foundation/TempFolder.h"
#include "platform/Defaults.h"
#include "platform/ImageAnalysis.h"
#include "platform/QtScheduler.h"
#include "platform/fake/FakeWorkspace.h"
#include "ui/widgets/EditorSidebar.h"
#include "platform/linux/FfmpegMovieReader.h"
#include "platform/linux/FfmpegAudioFileWriter.h"
#include "platform/linux/FfmpegAudioTranscoder.h"
#include "platform/linux/FfmpegCompositionReading.h"
#include "platform/linux/FfmpegMovieAssetProbe.h"
#include "platform/linux/FfmpegMovieWriter.h"
#include "platform/linux/LoadedBackends.h"
#include "platform/linux/QtPasteboard.h"
#include "preview/CloudUploadLink.h"
#include "recorder/RecordingProjectStore.h"
#include "recorder/RecordingSession.h"
#include "recorder/StudioProjectRegistry.h"
#include "studio/export/MovieExportSettings.h"
#include "studio/inspector/StudioSoundtrackPage.h"
#include "studio/model/RecordingStudioModel.h"
#include "studio/view/RecordingStudioWindow.h"
#include "studio/view/StudioExportSheet.h"
#include "studio/view/StudioSidebar.h"
#include "studio/view/StudioProgressPills.h"
#include "studio/view/StudioWindowTexts.h"
#include "ui/widgets/EditorCloseGuard.h"
#include "ui/widgets/InspectorViews.h"
#include "support/CloseQuestion.h"
#include "support/PrivateSessionBus.h"
#include "support/QtTestApplication.h"
#include "support/ScreenMovieChecker.h"
#include "support/TempStorage.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using testing_support::processEventsUntil;
using State = studio::RecordingStudioExportState;

constexpr int kFramesPerSecond = 30;

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

// Peak signal-to-noise ratio of two pictures of one size over their red, green and blue, in dB.
double psnr(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double squares = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int column = 0; column < x.width(); ++column) {
            const double dr = qRed(p[column]) - qRed(q[column]);
            const double dg = qGreen(p[column]) - qGreen(q[column]);
            const double db = qBlue(p[column]) - qBlue(q[column]);
            squares += dr * dr + dg * dg + db * db;
        }
    }
    const double mse = squares / (3.0 * x.width() * x.height());
    return mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99;
}

class NotificationService final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    std::vector<std::pair<QString, QString>> posted;  // summary, body

public slots:
    uint Notify(const QString&, uint, const QString&, const QString& summary, const QString& body, const QStringList&,
                const QVariantMap&, int) {
        posted.emplace_back(summary, body);
        return uint(posted.size());
    }
};

// The desktop's notification service, stood in for on the private bus while the object lives.
struct StoodInNotifications {
    explicit StoodInNotifications(const std::string& busAddress)
        : connection(QDBusConnection::connectToBus(QString::fromStdString(busAddress), QStringLiteral("desktop"))) {
        registered = connection.isConnected() &&
                     connection.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                               QDBusConnection::ExportAllSlots) &&
                     connection.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }
    ~StoodInNotifications() { connection.unregisterService(QStringLiteral("org.freedesktop.Notifications")); }

    QDBusConnection connection;
    NotificationService service;
    bool registered = false;
};

class LauncherListener final : public QObject {
    Q_OBJECT

public:
    std::vector<QVariantMap> updates;

public slots:
    void onUpdate(const QString&, const QVariantMap& properties) { updates.push_back(properties); }
};

// An uploader with an endpoint whose progress and answer the test gives.
class ScriptedUploader final : public preview::CloudUploadLink {
public:
    bool isConfigured() const override { return true; }
    bool isUploading(const foundation::Uuid& id) const override { return progress.contains(id); }
    std::optional<double> uploadProgress(const foundation::Uuid& id) const override {
        const auto found = progress.find(id);
        return found == progress.end() ? std::nullopt : std::optional(found->second);
    }
    std::optional<std::string> uploadedURL(const foundation::Uuid&) const override { return std::nullopt; }
    bool hasFailed(const foundation::Uuid&) const override { return false; }
    bool defaultSocialEnabled() const override { return false; }
    void upload(const foundation::Uuid& id, const fs::path& file, const std::optional<std::string>&, bool,
                Completion done) override {
        item = id;
        uploaded.push_back(file);
        pending = std::move(done);
        progress[id] = 0;
        emit uploadsChanged();
    }
    void cancelUpload(const foundation::Uuid&) override {}
    void clearFailure(const foundation::Uuid&) override {}
    void resetUploadState(const foundation::Uuid&) override {}
    void moveOn(double fraction) {
        progress[item] = fraction;
        emit uploadsChanged();
    }

    foundation::Uuid item;
    std::map<foundation::Uuid, double> progress;
    std::vector<fs::path> uploaded;
    Completion pending;
};

class StudioWindowExportDesktopTest : public testing_support::TempStorage {
protected:
    static void SetUpTestSuite() {
        s_bus = std::make_unique<testing_support::PrivateSessionBus>();
        ASSERT_TRUE(s_bus->running()) << "dbus-daemon did not start";
        testing_support::ensureApplication();
    }
    static void TearDownTestSuite() { s_bus.reset(); }

    // "Demo", a recording of `seconds` (12 unless told) made by the ffmpeg command, with sound (in
    // `session` when given).
    fs::path makeDemo(std::optional<fs::path> folder = std::nullopt, int seconds = 12) {
        const fs::path session = folder.value_or(root() / "Demo.zephyrsnaprec");
        fs::create_directories(session);
        const std::string length = std::to_string(seconds);
        const std::string command =
            "ffmpeg -nostdin -y -v error -f lavfi -i testsrc2=size=1280x720:rate=30:duration=" + length +
            " -f lavfi -i sine=frequency=330:duration=" + length +
            " -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac \"" + (session / "screen.mov").string() + "\"";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return session;
    }

    // The program's real movie back ends, clipboard and clock around a stood-in file manager.
    struct Backends {
        explicit Backends(const fs::path& root) : defaults(root / "settings.json"), workspace(root / "Trash") {}
        StudioWindowOpener::Services services(std::function<fs::path()> exportFolder,
                                              preview::CloudUploadLink* uploader = nullptr,
                                              platform::ImageAnalysis* imageAnalysis = nullptr) {
            return StudioWindowOpener::Services{
                .clock = clock,
                .scheduler = scheduler,
                .defaults = defaults,
                .registry = registry,
                .projects = projects,
                .probe = probe,
                .reading = reading,
                .transcoder = transcoder,
                .movieWriters = movieWriters,
                .soundWriters = soundWriters,
                .openLibrary = {},
                .dismissCards = {},
                .movies = &movies,
                .imageAnalysis = imageAnalysis,
                .showNotice = {},
                .exportFolder = std::move(exportFolder),
                .pasteboard = &pasteboard,
                .workspace = &workspace,
                .uploader = uploader,
            };
        }
        foundation::SystemClock clock;
        platform::QtScheduler scheduler;
        platform::Defaults defaults;
        recorder::StudioProjectRegistry registry;
        recorder::RecordingProjectStore projects;
        platform::FfmpegMovieReader movies;
        platform::FfmpegMovieAssetProbe probe;
        platform::FfmpegCompositionReading reading;
        platform::FfmpegAudioTranscoder transcoder;
        platform::FfmpegMovieWriterFactory movieWriters;
        platform::FfmpegAudioFileWriterFactory soundWriters;
        platform::QtPasteboard pasteboard;
        platform::FakeWorkspace workspace;
    };

    // The Studio window the opener gives for `session` once its recording has loaded; none when
    // it gave none or the recording never loaded.
    studio::RecordingStudioWindow* openLoaded(StudioWindowOpener& opener, const fs::path& session) {
        studio::RecordingStudioWindow* window = opener.open(session);
        if (!window) return nullptr;
        const bool loaded = processEventsUntil([&] { return window->model().isLoaded(); });
        EXPECT_TRUE(loaded) << window->model().loadError().value_or("never loaded");
        return loaded ? window : nullptr;
    }

    void shoot(QWidget& window, const char* name) {
        const char* shots = std::getenv("KC_SHOTS");
        if (!shots) return;
        fs::create_directories(shots);
        window.grab().save(QString::fromStdString((fs::path(shots) / name).string()));
    }

    // The whole screen, with the windows over the Studio (its questions).
    void shootScreen(const char* name) {
        const char* shots = std::getenv("KC_SHOTS");
        if (!shots) return;
        fs::create_directories(shots);
        QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromStdString((fs::path(shots) / name).string()));
    }

    static inline std::unique_ptr<testing_support::PrivateSessionBus> s_bus;
};

TEST_F(StudioWindowExportDesktopTest, APartIsExportedWithTheNoticeTheClipboardAndTheTaskbarProgress) {
    StoodInNotifications desktop(s_bus->address());
    ASSERT_TRUE(desktop.registered) << "the stand-in notification service is not on the bus";
    NotificationService& service = desktop.service;
    LauncherListener launcher;
    ASSERT_TRUE(desktop.connection.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                QStringLiteral("Update"), &launcher, SLOT(onUpdate(QString, QVariantMap))));

    const fs::path session = makeDemo();
    Backends backends(root());
    StudioWindowOpener opener(backends.services([this] { return root() / "Exports"; }));
    studio::RecordingStudioWindow* window = opener.open(session);
    ASSERT_NE(window, nullptr);
    studio::RecordingStudioModel& model = window->model();
    ASSERT_TRUE(processEventsUntil([&] { return model.isLoaded(); })) << model.loadError().value_or("never loaded");

    studio::VideoCompressionSettings settings = model.exportSettings();
    settings.container = studio::VideoExportContainer::mp4;
    settings.frameRate = studio::VideoExportFrameRate::fps30;
    model.exportVideo(settings, studio::TimeRange{5.4, 11.5}, true);
    ASSERT_EQ(model.exportState().kind, State::Kind::exporting);
    const auto progressShown = [&] {
        return std::ranges::any_of(launcher.updates, [](const QVariantMap& update) {
            return update.value("progress-visible").toBool() && update.value("progress").toDouble() > 0;
        });
    };
    ASSERT_TRUE(processEventsUntil([&] { return progressShown() || model.exportState().kind != State::Kind::exporting; }));
    EXPECT_TRUE(progressShown()) << "the taskbar showed no progress";
    if (model.exportState().kind == State::Kind::exporting) shoot(*window, "studio-export-1-progress.png");

    ASSERT_TRUE(processEventsUntil([&] { return model.exportState().kind != State::Kind::exporting; }, std::chrono::seconds(60)));
    const fs::path movie = root() / "Exports" / "Demo (0.05\u20130.12).mp4";
    ASSERT_EQ(model.exportState(), State::finished(movie)) << model.exportState().message;
    EXPECT_TRUE(fs::exists(movie));

    ASSERT_TRUE(processEventsUntil([&] { return !service.posted.empty(); })) << "the service got no notification";
    EXPECT_EQ(service.posted[0].first, "Video exported");
    EXPECT_EQ(service.posted[0].second, QString::fromStdString(movie.filename().string() + " has been saved."));
    ASSERT_TRUE(processEventsUntil([&] {
        return !launcher.updates.empty() && !launcher.updates.back().value("progress-visible").toBool();
    })) << "the taskbar progress stayed";
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(clipboard, nullptr);
    ASSERT_EQ(clipboard->urls().size(), 1);
    EXPECT_EQ(clipboard->urls().front().toLocalFile().toStdString(), movie.string());
    EXPECT_EQ(backends.workspace.shownInFiles(), std::vector<fs::path>{movie});
    QCoreApplication::processEvents();
    shoot(*window, "studio-export-2-finished.png");
    window->close();
}

// Every size the Studio shows is the size of the file its export writes: the sheet's caption
// under the size chosen, for each shape, padding and size, and the canvas bar's at the
// recording's own shape (it follows the settings the export used), and the estimate is for a
// movie of that size. A named size has that many
// pixels on the file's shorter side; the sheet offers only the sizes the canvas reaches, and a
// GIF gets the largest it reaches when its stored size is out of reach.
TEST_F(StudioWindowExportDesktopTest, EverySizeShownIsTheSizeOfTheFileWritten) {
    using studio::ExportAspectPreset;
    using R = studio::VideoCompressionResolution;
    const fs::path session = makeDemo(std::nullopt, 1);
    Backends backends(root());
    StudioWindowOpener opener(backends.services([this] { return root() / "Exports"; }));
    QPointer<studio::RecordingStudioWindow> window = openLoaded(opener, session);
    ASSERT_NE(window, nullptr);
    studio::RecordingStudioModel& model = window->model();
    ASSERT_EQ(model.videoSize(), QSizeF(1280, 720));

    struct Case {
        ExportAspectPreset aspect;
        double padding;
        bool gif;
        R resolution;
        std::optional<int> namedSide;  // the file's shorter side, for a named size
        QSize file;
        std::vector<std::string> offered;
    };
    const std::vector<std::string> ownAnd480 = {"Original", "480p"};
    const Case cases[] = {
        // 1280 × 720 grown by its padding: 1378.2 × 818.2 and 1507.4 × 947.4, odd once rounded.
        {ExportAspectPreset::original, 0.06, false, R::original, std::nullopt, {1378, 818}, {"Original", "720p", "480p"}},
        {ExportAspectPreset::original, 0.12, false, R::p720, 720, {1146, 720}, {"Original", "720p", "480p"}},
        {ExportAspectPreset::original, 0.12, false, R::p480, 480, {764, 480}, {"Original", "720p", "480p"}},
        {ExportAspectPreset::original, 0, false, R::original, std::nullopt, {1280, 720}, ownAnd480},
        {ExportAspectPreset::wide16x9, 0.12, false, R::p480, 480, {852, 480}, ownAnd480},
        {ExportAspectPreset::vertical9x16, 0.06, false, R::original, std::nullopt, {404, 720}, {"Original"}},
        {ExportAspectPreset::square, 0.06, false, R::p480, 480, {480, 480}, ownAnd480},
        {ExportAspectPreset::portrait4x5, 0.06, false, R::original, std::nullopt, {576, 720}, ownAnd480},
        {ExportAspectPreset::portrait4x5, 0.06, false, R::p480, 480, {480, 600}, ownAnd480},
        {ExportAspectPreset::original, 0.12, true, R::p1080, 720, {1146, 720}, {"720p", "480p"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "shape " << int(c.aspect) << ", padding " << c.padding
                                        << (c.gif ? ", GIF" : ""));
        model.setExportAspect(c.aspect);
        studio::RecordingStudioStyle style = model.style();
        style.padding = c.padding;
        model.setStyle(style);
        // A GIF's size is the one stored by the GIF before it.
        backends.defaults.setBool(studio::StudioExportSheetRules::kLastWasGIFKey, c.gif);
        if (c.gif) {
            studio::GIFExportOptions stored;
            stored.resolution = c.resolution;
            stored.save(backends.defaults);
        }
        window->requestExport();
        studio::StudioExportSheet* sheet = window->exportSheet();
        ASSERT_NE(sheet, nullptr);
        if (c.gif) {
            ASSERT_EQ(sheet->format(), studio::StudioExportFormat::gif);
        } else {
            sheet->setFormat(studio::StudioExportFormat::mov);
            sheet->chooseVideoResolution(c.resolution);
        }
        // The rebuilt rows show from the event loop.
        QCoreApplication::processEvents();
        // The rows of chips in order: format, frame rate, size, quality, then.
        std::vector<ui::LookChips*> rows;
        for (auto* row : sheet->findChildren<ui::LookChips*>()) {
            if (row->isVisibleTo(sheet)) rows.push_back(row);
        }
        ASSERT_GE(rows.size(), 3u);
        EXPECT_EQ(rows[2]->titles(), c.offered);
        QLabel* caption = nullptr;
        for (QLabel* label : sheet->findChildren<QLabel*>("caption10")) {
            if (label->isVisibleTo(sheet)) caption = label;
        }
        ASSERT_NE(caption, nullptr);
        const std::string shown = caption->text().toStdString();
        if (c.aspect == ExportAspectPreset::vertical9x16) shoot(*sheet, "studio-export-sizes-9x16.png");
        const auto estimate = sheet->estimate();
        ASSERT_TRUE(estimate);
        const studio::VideoCompressionSettings settings = sheet->settings();
        const double length = sheet->exportLength();
        sheet->findChild<QPushButton*>("export")->click();
        ASSERT_TRUE(processEventsUntil([&] { return model.exportState().kind != State::Kind::exporting; },
                                       std::chrono::seconds(60)));
        ASSERT_EQ(model.exportState().kind, State::Kind::finished) << model.exportState().message;
        const fs::path file = model.exportState().url;
        QSize written;
        if (c.gif) {
            written = QImageReader(QString::fromStdString(file.string())).size();
        } else {
            const auto facts = backends.probe.probeAsset(file);
            ASSERT_TRUE(facts) << file;
            written = QSize(facts->naturalWidth, facts->naturalHeight);
        }
        EXPECT_EQ(written, c.file);
        EXPECT_EQ(shown, std::to_string(written.width()) + " \u00D7 " + std::to_string(written.height()));
        if (c.namedSide) EXPECT_EQ(std::min(written.width(), written.height()), *c.namedSide);
        // The estimate is the one for a movie of the file's size.
        if (!c.gif) EXPECT_EQ(estimate->bytes, studio::estimatedMovieByteCount(settings, QSizeF(written), length));
        if (c.aspect == ExportAspectPreset::original && !c.gif) {
            QLabel* bar = nullptr;
            for (QLabel* label : window->findChildren<QLabel*>("pixelSize")) {
                if (label->isVisibleTo(window)) bar = label;
            }
            ASSERT_NE(bar, nullptr);
            EXPECT_EQ(bar->text().toStdString(), shown) << "the canvas bar";
        }
        fs::remove(file);
    }
    window->close();
}

// An export started from the keys (Ctrl+E, then the sheet's Export) goes on through an Escape,
// which closes nothing, and through a close whose question ("Stop the export?", with how far it
// has come) is answered "Keep Exporting": it runs to its file and its notice.
TEST_F(StudioWindowExportDesktopTest, EscapeAndAKeptCloseLeaveARunningExportToItsFile) {
    StoodInNotifications desktop(s_bus->address());
    ASSERT_TRUE(desktop.registered) << "the stand-in notification service is not on the bus";
    const NotificationService& service = desktop.service;

    const fs::path session = makeDemo();
    Backends backends(root());
    StudioWindowOpener opener(backends.services([this] { return root() / "Exports"; }));
    QPointer<studio::RecordingStudioWindow> window = openLoaded(opener, session);
    ASSERT_NE(window, nullptr);
    studio::RecordingStudioModel& model = window->model();
    window->activateWindow();
    ASSERT_TRUE(processEventsUntil([&] { return window->isActiveWindow(); }));

    QTest::keyClick(window.data(), Qt::Key_E, Qt::ControlModifier);
    ASSERT_NE(window->exportSheet(), nullptr) << "Ctrl+E opened no sheet";
    auto* start = window->exportSheet()->findChild<QPushButton*>("export");
    ASSERT_NE(start, nullptr);
    start->click();
    ASSERT_EQ(model.exportState().kind, State::Kind::exporting);
    // The export's end comes back through the event loop: it is still under way here.
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused && focused->window() == window ? focused : window.data(), Qt::Key_Escape);
    ASSERT_TRUE(window && window->isVisible()) << "Escape closed the Studio";
    EXPECT_EQ(window->closeGuard()->alert(), nullptr) << "Escape asked to close the Studio";
    ASSERT_EQ(model.exportState().kind, State::Kind::exporting);

    window->close();
    ui::EditorCloseGuard& guard = *window->closeGuard();
    ASSERT_NE(guard.alert(), nullptr) << "the close asked nothing";
    EXPECT_EQ(guard.alert()->text(), "Stop the export?");
    EXPECT_EQ(guard.alert()->informativeText().toStdString(),
              ui::EditorCloseGuard::stopExportQuestion(model.exportState().progress).detail);
    QCoreApplication::processEvents();
    shootScreen("studio-export-stop-question.png");
    testing_support::answerCloseQuestion(guard, "Keep Exporting");
    ASSERT_TRUE(window && window->isVisible());

    ASSERT_TRUE(processEventsUntil([&] { return model.exportState().kind != State::Kind::exporting; },
                                   std::chrono::seconds(120)));
    const fs::path movie = root() / "Exports" / "Demo.mov";
    ASSERT_EQ(model.exportState(), State::finished(movie)) << model.exportState().message;
    EXPECT_TRUE(fs::exists(movie));
    ASSERT_TRUE(processEventsUntil([&] { return !service.posted.empty(); })) << "the service got no notification";
    EXPECT_EQ(service.posted[0].first, "Video exported");
    window->close();
}

// The folder of a recording open in the Studio is deleted: the window says that it is gone and
// offers Close alone, and the project list the Library shows no longer holds the recording.
TEST_F(StudioWindowExportDesktopTest, ARecordingWhoseFolderWentSaysSoAndLeavesTheLibrary) {
    const fs::path session = makeDemo(recorder::RecordingSession::recordingsRootURL() / "Demo.zephyrsnaprec");
    Backends backends(root());
    const auto listed = [&] {
        return std::ranges::any_of(backends.projects.projects(), [&](const recorder::RecordingProjectSummary& project) {
            return project.session.directoryURL() == session;
        });
    };
    backends.projects.reload();
    ASSERT_TRUE(processEventsUntil(listed)) << "the recording was never listed";
    StudioWindowOpener opener(backends.services([this] { return root() / "Exports"; }));
    QPointer<studio::RecordingStudioWindow> window = opener.open(session);
    ASSERT_NE(window, nullptr);
    studio::RecordingStudioModel& model = window->model();
    ASSERT_TRUE(processEventsUntil([&] { return model.isLoaded(); })) << model.loadError().value_or("never loaded");

    fs::remove_all(session);
    auto* title = window->findChild<QLabel*>("goneTitle");
    ASSERT_NE(title, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return title->isVisible(); })) << "the window never told the folder went";
    EXPECT_TRUE(processEventsUntil([&] { return !listed(); })) << "the project list still holds the recording";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->findChild<QPushButton*>("exportButton"), nullptr);
    shoot(*window, "studio-folder-gone.png");
    auto* close = window->findChild<QPushButton*>("goneCloseButton");
    ASSERT_NE(close, nullptr);
    close->click();
    ASSERT_TRUE(processEventsUntil([&] { return window.isNull(); })) << "Close left the window open";
    EXPECT_FALSE(fs::exists(session)) << "the window made the folder again";
}

// Pictures added to a movie opened directly (no session folder) are copied into a folder of the
// program's private temporary folder, the user's alone, which goes when the Studio closes.
TEST_F(StudioWindowExportDesktopTest, PicturesOfAMovieOpenedDirectlyStayPrivateAndGoWithTheStudio) {
    const fs::path movie = root() / "clip.mp4";
    ASSERT_TRUE(run("ffmpeg -nostdin -y -v error -f lavfi -i testsrc2=size=640x360:rate=30:duration=3 -c:v libx264 "
                    "-preset ultrafast -pix_fmt yuv420p " + testing_support::quotedPath(movie)));
    const fs::path picture = root() / "badge.png";
    QImage pixels(64, 48, QImage::Format_RGB32);
    pixels.fill(Qt::darkCyan);
    ASSERT_TRUE(pixels.save(QString::fromStdString(picture.string()), "PNG"));

    Backends backends(root());
    StudioWindowOpener opener(backends.services([this] { return root() / "Exports"; }));
    QPointer<studio::RecordingStudioWindow> window = opener.open(movie);
    ASSERT_NE(window, nullptr);
    studio::RecordingStudioModel& model = window->model();
    ASSERT_TRUE(processEventsUntil([&] { return model.isLoaded(); })) << model.loadError().value_or("never loaded");
    window->presentImagePicker();
    QPointer<QFileDialog> picker = window->imagePicker();
    ASSERT_NE(picker, nullptr);
    picker->selectFile(QString::fromStdString(picture.string()));
    static_cast<QDialog*>(picker.data())->accept();
    ASSERT_TRUE(processEventsUntil([&] { return model.annotations().size() == 1; })) << "the picture was not added";

    const fs::path folder = model.assetsFolder();
    const auto temporary = foundation::privateTempFolder();
    ASSERT_TRUE(temporary);
    EXPECT_EQ(folder.parent_path(), *temporary) << folder;
    EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);
    int files = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        ++files;
        EXPECT_EQ(entry.status().permissions(), fs::perms::owner_read | fs::perms::owner_write) << entry.path();
    }
    EXPECT_EQ(files, 1);

    window->close();
    ASSERT_TRUE(processEventsUntil([&] { return window.isNull(); }));
    EXPECT_FALSE(fs::exists(folder)) << "the pictures outlived the Studio";
}

// A saved sound is shown in the file manager of itself. A desktop that has none is told nothing
// of it then, since the save it asked for went well; a click on the "Show" pill says so.
TEST_F(StudioWindowExportDesktopTest, ASavedSoundOnADesktopWithoutAFileManagerIsNoFailure) {
    const fs::path session = makeDemo();
    Backends backends(root());
    backends.workspace.setHasFileManager(false);
    std::vector<fs::path> told;
    backends.workspace.setShowFailure([&](const fs::path& folder) { told.push_back(folder); });
    StudioWindowOpener opener(backends.services([this] { return root() / "Exports"; }));
    studio::RecordingStudioWindow* window = opener.open(session);
    ASSERT_NE(window, nullptr);
    studio::RecordingStudioModel& model = window->model();
    ASSERT_TRUE(processEventsUntil([&] { return model.isLoaded(); })) << model.loadError().value_or("never loaded");

    model.exportAudio();
    ASSERT_EQ(model.audioExportState().kind, State::Kind::exporting);
    ASSERT_TRUE(processEventsUntil([&] { return model.audioExportState().kind != State::Kind::exporting; },
                                   std::chrono::seconds(60)));
    const fs::path sound = root() / "Exports" / "Demo.m4a";
    ASSERT_EQ(model.audioExportState(), State::finished(sound)) << model.audioExportState().message;
    EXPECT_EQ(backends.workspace.shownInFiles(), std::vector<fs::path>{sound});
    EXPECT_EQ(told, std::vector<fs::path>{}) << "a warning after a save that went well";

    window->sidebar()->select(studio::StudioSection::sound);
    window->sidebar()->editorSidebar()->panelState().setOpenPage("sound.soundtrack");
    QCoreApplication::processEvents();
    auto* show = window->findChild<studio::StudioSoundExportPill*>();
    ASSERT_NE(show, nullptr);
    ASSERT_TRUE(show->isVisible());
    show->click();
    EXPECT_EQ(told, std::vector<fs::path>{sound.parent_path()}) << "the Show asked for says it found no file manager";
    window->close();
}

// A share from the Studio window of the program's opener: the recording renders, then the pill
// follows the uploader's progress of the share's item, and the finished share offers a new one.
TEST_F(StudioWindowExportDesktopTest, AShareShowsTheUploadersProgress) {
    const fs::path session = makeDemo();
    Backends backends(root());
    ScriptedUploader uploader;
    StudioWindowOpener opener(backends.services([this] { return root() / "Exports"; }, &uploader));
    studio::RecordingStudioWindow* window = opener.open(session);
    ASSERT_NE(window, nullptr);
    studio::RecordingStudioModel& model = window->model();
    ASSERT_TRUE(processEventsUntil([&] { return model.isLoaded(); })) << model.loadError().value_or("never loaded");
    // The header is built anew as the recording loads; the old controls go at the next turn.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* share = window->findChild<QToolButton*>("shareButton");
    ASSERT_NE(share, nullptr);
    ASSERT_TRUE(share->isEnabled());
    share->click();
    ASSERT_TRUE(processEventsUntil([&] { return uploader.pending != nullptr; }, std::chrono::seconds(60)))
        << "share state " << int(model.shareState().kind) << " " << model.shareState().text;
    uploader.moveOn(0.42);
    QCoreApplication::processEvents();
    auto* pill = window->findChild<studio::SharePill*>();
    ASSERT_NE(pill, nullptr);
    EXPECT_EQ(pill->text(), "Uploading 42%");
    shoot(*window, "studio-share-1-uploading.png");
    uploader.pending(std::string("https://share.example/v/1"), {});
    ASSERT_TRUE(processEventsUntil([&] { return window->findChild<QToolButton*>("shareAgainButton") != nullptr; }));
    EXPECT_EQ(model.shareState(), studio::RecordingStudioShareState::finished("https://share.example/v/1"));
    window->close();
}

// A recording whose camera is a portrait, laid out as a cut-out camera over a padded, shadowed
// card, exports through the real renderer from a window on the real players and the real person
// segmentation. At chosen instants the preview's own composition at the movie's size is compared
// with the exported frame: they must match (PSNR of at least 35 dB), the cut-out person included.
TEST_F(StudioWindowExportDesktopTest, TheExportedFramesAreThePreviewsCompositionWithTheCutOutCamera) {
    const fs::path session = root() / "Portrait.zephyrsnaprec";
    fs::create_directories(session);
    // The screen moves every frame, in the softer colours of a desktop (the full colour bars' edges
    // alone cost an H.264 round trip about 35 dB); the camera is a portrait with a bar sweeping
    // across it, so a picture from another instant shows.
    ASSERT_TRUE(run("ffmpeg -nostdin -y -v error -f lavfi -i testsrc2=size=1280x720:rate=30:duration=4,hue=s=0.5 "
                    "-f lavfi -i sine=frequency=330:duration=4 -c:v libx264 -preset ultrafast -pix_fmt yuv420p "
                    "-c:a aac " + testing_support::quotedPath(session / "screen.mov")));
    // The portrait the camera cut-out's own tests use (tests/recorder/data).
    const fs::path tests = fs::path(KC_TEST_DATA_DIR).parent_path().parent_path().parent_path();
    const fs::path portrait = tests / "recorder" / "data" / "cutout-portrait.png";
    ASSERT_TRUE(fs::exists(portrait)) << portrait;
    ASSERT_TRUE(run("ffmpeg -nostdin -y -v error -loop 1 -framerate 30 -i " + testing_support::quotedPath(portrait) +
                    " -f lavfi -i color=c=yellow:size=12x180:rate=30 -filter_complex "
                    "\"[0]scale=640:360,setsar=1[p];[p][1]overlay=x='mod(t*160\\,640)':y=0:shortest=1\" -t 4 "
                    "-c:v libx264 -preset ultrafast -qp 0 -pix_fmt yuv444p " + testing_support::quotedPath(session / "camera.mov")));
    std::ofstream(session / "edit.json")
        << R"({"formatVersion":5,
 "style":{"background":{"solid":{"_0":{"id":"deep","title":"Deep","red":0.16,"green":0.35,"blue":0.46,"alpha":1}}},"padding":0.08,"cornerRadius":0.03,
          "shadow":0.6,"cameraIsVisible":true,"cameraCenterX":0.8,"cameraCenterY":0.7,"cameraSize":0.4,
          "cameraRoundness":1,"cameraLayout":"cutout","cameraShrinksDuringZoom":true,"cameraBackgroundBlur":"off",
          "cameraPopOutBackdrop":"none","cameraMirrored":false,"zoomFillsFrame":false},
 "zoomEnabled":false,"zoomCues":[],
 "exportSettings":{"quality":"High","speed":"Fast","codec":"H.264","resolution":"Original","removeAudio":false,
                   "container":"MP4","frameRate":"30 fps","motionBlurEnabled":true}})";

    const std::unique_ptr<platform::ImageAnalysis> analysis = platform::makeLoadedImageAnalysis();
    ASSERT_NE(analysis, nullptr);
    Backends backends(root());
    StudioWindowOpener opener(backends.services([this] { return root() / "Exports"; }, nullptr, analysis.get()));
    studio::RecordingStudioWindow* window = opener.open(session);
    ASSERT_NE(window, nullptr);
    studio::RecordingStudioModel& model = window->model();
    ASSERT_TRUE(processEventsUntil([&] { return model.isLoaded(); })) << model.loadError().value_or("never loaded");
    ASSERT_TRUE(model.hasCameraVideo());
    ASSERT_EQ(model.style().camera.layout, studio::RecordingCameraLayout::cutout);

    // The export first, then the preview of the same instants.
    model.exportVideo(model.exportSettings(), std::nullopt, false);
    ASSERT_TRUE(processEventsUntil([&] { return model.exportState().kind != State::Kind::exporting; },
                                   std::chrono::seconds(120)));
    ASSERT_EQ(model.exportState().kind, State::Kind::finished) << model.exportState().message;
    const fs::path movie = model.exportState().url;

    studio::StudioCanvas& canvas = *window->canvas();
    ASSERT_NE(canvas.cameraPump(), nullptr);
    const char* shots = std::getenv("KC_SHOTS");
    // The canvas is composed here at the movie's size alone; its own paints would ask the camera
    // for pictures of its size on the screen.
    canvas.setUpdatesEnabled(false);
    for (const int frame : {20, 50, 95}) {
        SCOPED_TRACE(frame);
        const fs::path exported = root() / ("export-" + std::to_string(frame) + ".png");
        ASSERT_TRUE(run("ffmpeg -nostdin -y -v error -i " + testing_support::quotedPath(movie) + " -vf \"select=eq(n\\," +
                        std::to_string(frame) + ")\" -frames:v 1 " + testing_support::quotedPath(exported)));
        const QImage written(QString::fromStdString(exported.string()));
        ASSERT_FALSE(written.isNull());

        // The preview at that instant, once both players show it.
        const auto screenBefore = model.screenPlayer().currentFrame();
        const auto cameraBefore = model.cameraPlayer().currentFrame();
        model.seek(double(frame) / kFramesPerSecond);
        ASSERT_TRUE(processEventsUntil([&] {
            return model.screenPlayer().currentFrame() != screenBefore &&
                   model.cameraPlayer().currentFrame() != cameraBefore;
        }));
        // The preview composed at the movie's size, once the camera's person has been cut out
        // of the picture shown, made for that size.
        ASSERT_TRUE(processEventsUntil([&] {
            canvas.compose(written.size());
            const auto* pump = canvas.cameraPump();
            return !pump->isWorking() && pump->lastFrame() == model.cameraPlayer().currentFrame() &&
                   pump->picture().has_value();
        }));
        canvas.compose(written.size());
        const QImage shown = canvas.lastFrame().copy();
        ASSERT_EQ(shown.size(), written.size());
        const double measured = psnr(shown, written);
        std::printf("frame %d: the preview's composition beside the exported frame (%dx%d): PSNR %.1f dB\n", frame,
                    written.width(), written.height(), measured);
        EXPECT_GE(measured, 35.0);
        if (shots) {
            fs::create_directories(shots);
            shown.save(QString::fromStdString((fs::path(shots) / ("cutout-preview-" + std::to_string(frame) + ".png")).string()));
            written.save(QString::fromStdString((fs::path(shots) / ("cutout-export-" + std::to_string(frame) + ".png")).string()));
        }
    }
    canvas.setUpdatesEnabled(true);
    window->close();
}

// Opening a recording that is open already brings its window forward; once the window has
// loaded the recording, it also takes away the recording's cards (one brought back from the
// tray's Recent or the Library after the load), which a window still loading leaves to its load.
TEST_F(StudioWindowExportDesktopTest, OpeningALoadedRecordingAgainTakesItsCardsAway) {
    const fs::path session = makeDemo();
    Backends backends(root());
    std::vector<fs::path> dismissed;
    StudioWindowOpener::Services services = backends.services([this] { return root() / "Exports"; });
    services.dismissCards = [&dismissed](const fs::path& folder) { dismissed.push_back(folder); };
    StudioWindowOpener opener(std::move(services));
    studio::RecordingStudioWindow* window = opener.open(session);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(opener.open(session), window);
    EXPECT_TRUE(dismissed.empty()) << "a window still loading took the cards away";

    ASSERT_TRUE(processEventsUntil([&] { return window->model().isLoaded(); }))
        << window->model().loadError().value_or("never loaded");
    ASSERT_EQ(dismissed, std::vector<fs::path>{session}) << "the load took the cards away once";
    dismissed.clear();
    EXPECT_EQ(opener.open(session), window);
    EXPECT_EQ(dismissed, std::vector<fs::path>{session});
    window->close();
}

}  // namespace
}  // namespace app

#include "StudioWindowExportDesktopTest.moc"
