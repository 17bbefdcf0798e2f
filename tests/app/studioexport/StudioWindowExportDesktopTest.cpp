// A Studio window of the program's opener exports a part of a recording made by the ffmpeg
// command, on a test desktop with a private session bus: the desktop's notification service
// (stood in for) hears "Video exported", the taskbar progress shows and then clears, and the
// clipboard holds the movie. With KC_SHOTS naming a folder, pictures of the window while the
// export runs and once it finished are kept there.

#include <QClipboard>
#include <QToolButton>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QMimeData>
#include <QObject>
#include <QPixmap>
#include <QScreen>
#include <QUrl>
#include <QVariantMap>
#include <memory>
#include <cstdlib>

#include <gtest/gtest.h>

#include "app/StudioWindowOpener.h"
#include "foundation/Clock.h"
#include "platform/Defaults.h"
#include "platform/QtScheduler.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/linux/FfmpegMovieReader.h"
#include "platform/linux/FfmpegAudioFileWriter.h"
#include "platform/linux/FfmpegAudioTranscoder.h"
#include "platform/linux/FfmpegCompositionReading.h"
#include "platform/linux/FfmpegMovieAssetProbe.h"
#include "platform/linux/FfmpegMovieWriter.h"
#include "platform/linux/QtPasteboard.h"
#include "preview/CloudUploadLink.h"
#include "recorder/RecordingProjectStore.h"
#include "recorder/StudioProjectRegistry.h"
#include "studio/model/RecordingStudioModel.h"
#include "studio/view/StudioProgressPills.h"
#include "support/PrivateSessionBus.h"
#include "support/QtTestApplication.h"
#include "support/TempStorage.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using testing_support::processEventsUntil;
using State = studio::RecordingStudioExportState;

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
    void forgetItem(const foundation::Uuid&) override {}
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

    // "Demo", a 12 s recording made by the ffmpeg command, with sound.
    fs::path makeDemo() {
        const fs::path session = root() / "Demo.zephyrsnaprec";
        fs::create_directories(session);
        const std::string command =
            "ffmpeg -nostdin -y -v error -f lavfi -i testsrc2=size=1280x720:rate=30:duration=12 "
            "-f lavfi -i sine=frequency=330:duration=12 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac \"" +
            (session / "screen.mov").string() + "\"";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return session;
    }

    // The program's real movie back ends, clipboard and clock around a stood-in file manager.
    struct Backends {
        explicit Backends(const fs::path& root) : defaults(root / "settings.json"), workspace(root / "Trash") {}
        StudioWindowOpener::Services services(std::function<fs::path()> exportFolder,
                                              preview::CloudUploadLink* uploader = nullptr) {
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

    void shoot(QWidget& window, const char* name) {
        const char* shots = std::getenv("KC_SHOTS");
        if (!shots) return;
        fs::create_directories(shots);
        window.grab().save(QString::fromStdString((fs::path(shots) / name).string()));
    }

    static inline std::unique_ptr<testing_support::PrivateSessionBus> s_bus;
};

TEST_F(StudioWindowExportDesktopTest, APartIsExportedWithTheNoticeTheClipboardAndTheTaskbarProgress) {
    QDBusConnection desktop = QDBusConnection::connectToBus(QString::fromStdString(s_bus->address()), QStringLiteral("desktop"));
    ASSERT_TRUE(desktop.isConnected());
    NotificationService service;
    ASSERT_TRUE(desktop.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(desktop.registerService(QStringLiteral("org.freedesktop.Notifications")));
    LauncherListener launcher;
    ASSERT_TRUE(desktop.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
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
    desktop.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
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

}  // namespace
}  // namespace app

#include "StudioWindowExportDesktopTest.moc"
