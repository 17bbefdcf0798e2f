// The Studio window with the model's own save, discard and share behind its controls,
// offscreen on fake players.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include "studio/export/RecordingStudioExporter.h"
#include "studio/model/StudioModelHarness.h"
#include "studio/view/RecordingStudioWindow.h"
#include "studio/view/StudioProgressPills.h"
#include "support/Gate.h"
#include "support/QtTestApplication.h"
#include "ui/widgets/EditorCloseGuard.h"

namespace studio::testing {
namespace {

using testing_support::processEventsUntil;

class StudioWindowSaveTest : public StudioModelTest {
protected:
    StudioWindowSaveTest() : exports{renderQueue, audioQueue} {
        // Every render fails: the share shows why.
        exports.render = [this](const RecordingStudioExporter::Configuration&,
                                const RecordingStudioExporter::CancelFlag&,
                                const StudioExportServices::Progress&)
            -> std::expected<fs::path, RecordingStudioExportError> {
            ++renders;
            return std::unexpected(
                RecordingStudioExportError{RecordingStudioExportError::Kind::noVideoTrack});
        };
    }
    void SetUp() override {
        StudioModelTest::SetUp();
        testing_support::ensureApplication();
        m_environment = std::make_unique<RecordingStudioEnvironment>(RecordingStudioEnvironment{
            .makeModel =
                [this](const fs::path& url) {
                    auto screenPlayer = std::make_unique<platform::FakeMoviePlayer>();
                    screenPlayer->setFileDuration(url / "screen.mov", 10);
                    StudioModelServices made = services();
                    made.showFailureAlert = [this](const std::string& title, const std::string&,
                                                   const std::string&) { alerts.push_back(title); };
                    made.exports = &exports;
                    made.share.upload = [this](const foundation::Uuid& id, const fs::path&,
                                               const std::optional<std::string>&, bool,
                                               StudioShareServices::UploadDone done) {
                        uploads.emplace_back(id, std::move(done));
                    };
                    return std::make_unique<RecordingStudioModel>(
                        url, std::move(made), std::move(screenPlayer),
                        std::make_unique<platform::FakeMoviePlayer>());
                },
            .defaults = defaults(),
            .revealFile = [this](const fs::path& file) { revealed.push_back(file); },
            .isCloudConfigured = [this] { return cloudConfigured; },
            .uploadProgress = [this](const foundation::Uuid& id) -> std::optional<double> {
                const auto found = uploadProgress.find(id);
                if (found == uploadProgress.end()) return std::nullopt;
                return found->second;
            },
            .watchUploads = [this](QObject*, std::function<void()> changed) { uploadsChanged = std::move(changed); },
            .defaultSocialEnabled = [] { return false; },
            .save = [](RecordingStudioModel& model) { return model.save(); },
            .discardChanges =
                [](RecordingStudioModel& model, std::function<void()> done) {
                    model.discardChanges(std::move(done));
                },
            .deleteRecording = [](RecordingStudioModel& model) { model.deleteRecording(); },
        });
    }

    RecordingStudioWindow* openWindow(const fs::path& session) {
        auto* window = new RecordingStudioWindow(*m_environment, session);
        window->show();
        settle();
        return window;
    }
    // Renders succeed at once: Share, then wait for the upload to start.
    bool shareUntilItUploads(RecordingStudioWindow* window) {
        exports.render = [this](const RecordingStudioExporter::Configuration&, const RecordingStudioExporter::CancelFlag&,
                                const StudioExportServices::Progress&) -> std::expected<fs::path, RecordingStudioExportError> {
            ++renders;
            const fs::path movie = root() / "renders" / ("share-" + std::to_string(renders) + ".mov");
            writeFile(movie, "movie");
            return movie;
        };
        flush();
        button(window, "shareButton")->click();
        const bool uploading = processEventsUntil([&] {
            settle();
            renderQueue.drain();
            return !uploads.empty();
        });
        flush();
        return uploading;
    }
    // The header is rebuilt on changes; the old controls go at the next turn of the loop.
    static void flush() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static QToolButton* button(QWidget* window, const char* name) {
        return window->findChild<QToolButton*>(name);
    }

    std::unique_ptr<RecordingStudioEnvironment> m_environment;
    std::vector<std::string> alerts;
    std::vector<fs::path> revealed;
    std::vector<std::pair<foundation::Uuid, StudioShareServices::UploadDone>> uploads;
    std::map<foundation::Uuid, double> uploadProgress;
    std::function<void()> uploadsChanged;
    std::atomic<int> renders = 0;
    foundation::SerialQueue renderQueue{"window-share-render"};
    foundation::SerialQueue audioQueue{"window-share-audio"};
    StudioExportServices exports;
};

TEST_F(StudioWindowSaveTest, TheSaveButtonSavesAndReadsSavedForAMoment) {
    const fs::path session = makeSession();
    QPointer<RecordingStudioWindow> window = openWindow(session);
    flush();
    ASSERT_NE(button(window, "saveButton"), nullptr);
    EXPECT_FALSE(button(window, "saveButton")->isEnabled());
    window->model().setShowsKeystrokes(true);
    flush();
    ASSERT_TRUE(button(window, "saveButton")->isEnabled());
    button(window, "saveButton")->click();
    flush();
    EXPECT_TRUE(fs::exists(session / "edit.json"));
    EXPECT_EQ(button(window, "saveButton")->text(), "Saved");
    advance(1.5);
    flush();
    EXPECT_EQ(button(window, "saveButton")->text(), "Save");
    EXPECT_TRUE(alerts.empty());
    delete window;
}

TEST_F(StudioWindowSaveTest, DontSavePutsTheSavedEditBackBeforeTheWindowCloses) {
    const fs::path session = makeSession();
    QPointer<RecordingStudioWindow> window = openWindow(session);
    const bool saved = window->model().showsKeystrokes();
    window->model().setShowsKeystrokes(!saved);
    advance(0.3);
    ASSERT_TRUE(fs::exists(session / "edit.draft.json"));
    window->close();
    ui::EditorCloseGuard& guard = *window->closeGuard();
    ASSERT_TRUE(processEventsUntil([&] { return guard.alert() != nullptr; }));
    for (QAbstractButton* choice : guard.alert()->buttons()) {
        if (choice->text() == "Don't Save") {
            choice->click();
            break;
        }
    }
    // The discard finishes on the media queue, then the window closes.
    ASSERT_TRUE(processEventsUntil([&] {
        settle();
        return window.isNull();
    }));
    EXPECT_FALSE(fs::exists(session / "edit.draft.json"));
    EXPECT_FALSE(fs::exists(session / "edit.json"));
}

TEST_F(StudioWindowSaveTest, TheShareButtonStartsAShareWhenUploadsAreSet) {
    cloudConfigured = true;
    QPointer<RecordingStudioWindow> window = openWindow(makeSession());
    flush();
    QToolButton* share = button(window, "shareButton");
    ASSERT_NE(share, nullptr);
    ASSERT_TRUE(share->isEnabled());
    share->click();
    flush();
    EXPECT_EQ(window->model().shareState(), RecordingStudioShareState::rendering(0));
    EXPECT_EQ(button(window, "shareButton"), nullptr) << "the progress shows in its place";
    ASSERT_TRUE(processEventsUntil([&] {
        settle();
        renderQueue.drain();
        return window->model().shareState().kind == RecordingStudioShareState::Kind::failed;
    }));
    EXPECT_EQ(renders, 1);
    flush();
    EXPECT_EQ(button(window, "shareButton"), nullptr);
    QToolButton* failure = button(window, "failureLabel");
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->text(), "Couldn't Share");
    EXPECT_EQ(failure->toolTip(), "The recording has no video track.");
    auto* again = window->findChild<QPushButton*>("tryAgainButton");
    ASSERT_NE(again, nullptr);
    // The header's capsule, not the desktop's framed push button: 32 high, its words at 12.5, its
    // ends round.
    EXPECT_EQ(again->height(), 32);
    EXPECT_DOUBLE_EQ(ui::interfaceSize(again->font()), 12.5);
    const QImage picture = again->grab().toImage();
    EXPECT_LT(picture.pixelColor(3, 3).alpha(), picture.pixelColor(picture.width() / 2, 3).alpha())
        << "the capsule's rounded end leaves its corner fainter than its fill";
    again->click();
    EXPECT_EQ(window->model().shareState(), RecordingStudioShareState::rendering(0)) << "a failed share starts again";
    ASSERT_TRUE(processEventsUntil([&] {
        settle();
        renderQueue.drain();
        return window->model().shareState().kind == RecordingStudioShareState::Kind::failed;
    }));
    EXPECT_EQ(renders, 2);
    delete window;
}

// A share renders, uploads with the uploader's progress shown in one pill that moves on in
// place, then offers the link and a new share.
TEST_F(StudioWindowSaveTest, AShareShowsItsUploadProgressThenOffersToShareAgain) {
    QPointer<RecordingStudioWindow> window = openWindow(makeSession());
    ASSERT_TRUE(shareUntilItUploads(window));
    ASSERT_EQ(window->model().shareState().kind, RecordingStudioShareState::Kind::uploading);
    QPointer<SharePill> pill = window->findChild<SharePill*>();
    ASSERT_NE(pill, nullptr);
    EXPECT_EQ(pill->text(), "Uploading 0%");
    ASSERT_TRUE(uploadsChanged);
    uploadProgress[uploads.front().first] = 0.42;
    uploadsChanged();
    flush();
    ASSERT_FALSE(pill.isNull());
    EXPECT_EQ(window->findChild<SharePill*>(), pill.data());
    EXPECT_EQ(pill->text(), "Uploading 42%");

    uploads.front().second(std::string("https://share.example/v/1"));
    flush();
    EXPECT_EQ(window->model().shareState(), RecordingStudioShareState::finished("https://share.example/v/1"));
    EXPECT_EQ(window->findChild<SharePill*>(), nullptr);
    EXPECT_NE(button(window, "linkCopiedButton"), nullptr);
    EXPECT_NE(button(window, "openShareLink"), nullptr);
    QToolButton* again = button(window, "shareAgainButton");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->toolTip(), "Share again");
    again->click();
    ASSERT_TRUE(processEventsUntil([&] {
        settle();
        renderQueue.drain();
        return uploads.size() == 2;
    }));
    delete window;
}

// A share cancelled from its pill midway says so beside a Share button that starts it again.
TEST_F(StudioWindowSaveTest, AShareCancelledFromItsPillSaysSo) {
    QPointer<RecordingStudioWindow> window = openWindow(makeSession());
    ASSERT_TRUE(shareUntilItUploads(window));
    EXPECT_EQ(window->findChild<QLabel*>("shareCancelledLabel"), nullptr);
    auto* pill = window->findChild<SharePill*>();
    ASSERT_NE(pill, nullptr);
    pill->cancelButton()->click();
    flush();
    EXPECT_EQ(window->findChild<SharePill*>(), nullptr);
    auto* said = window->findChild<QLabel*>("shareCancelledLabel");
    ASSERT_NE(said, nullptr);
    EXPECT_EQ(said->text(), "Upload cancelled");
    QToolButton* share = button(window, "shareButton");
    ASSERT_NE(share, nullptr);
    ASSERT_TRUE(share->isEnabled());
    share->click();
    flush();
    EXPECT_EQ(window->findChild<QLabel*>("shareCancelledLabel"), nullptr) << "a new share replaces it";
    delete window;
}

// Progress reports move the export's pill on in place: a click on "Cancel Export" whose press
// and release straddle a report still cancels, and the size menu stays the same control.
TEST_F(StudioWindowSaveTest, AnExportsPillMovesOnInPlaceAndItsCancelLands) {
    std::mutex lock;
    StudioExportServices::Progress report;  // guarded by lock
    testing_support::Gate finish;
    finish.close();
    exports.render = [&](const RecordingStudioExporter::Configuration&, const RecordingStudioExporter::CancelFlag& flag,
                         const StudioExportServices::Progress& progress)
        -> std::expected<fs::path, RecordingStudioExportError> {
        {
            std::lock_guard hold(lock);
            report = progress;
        }
        finish.pass();
        (void)flag;
        return std::unexpected(RecordingStudioExportError{RecordingStudioExportError::Kind::cancelled});
    };
    QPointer<RecordingStudioWindow> window = openWindow(makeSession());
    flush();
    RecordingStudioModel& studio = window->model();
    studio.exportVideo(studio.exportSettings(), std::nullopt, false);
    const auto reporter = [&] {
        std::lock_guard hold(lock);
        return report;
    };
    ASSERT_TRUE(processEventsUntil([&] {
        settle();
        return bool(reporter());
    }));
    flush();
    QPointer<ExportProgressPill> pill = window->findChild<ExportProgressPill*>();
    ASSERT_NE(pill, nullptr);
    QPointer<QWidget> sizeMenu = window->findChild<QWidget*>("videoSizeMenu");
    ASSERT_NE(sizeMenu, nullptr);

    QPointer<QPushButton> cross = pill->cancelButton();
    const QPointF middle(cross->width() / 2.0, cross->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, middle, cross->mapToGlobal(middle), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(cross, &press);
    for (const double fraction : {0.3, 0.5}) {
        reporter()(fraction);
        settle();
        flush();
    }
    ASSERT_FALSE(pill.isNull()) << "the pill was built anew";
    EXPECT_EQ(pill->text(), "Exporting 50%");
    EXPECT_FALSE(sizeMenu.isNull()) << "the size menu was built anew";
    ASSERT_FALSE(cross.isNull());
    QMouseEvent release(QEvent::MouseButtonRelease, middle, cross->mapToGlobal(middle), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(cross, &release);
    EXPECT_EQ(studio.exportState(), RecordingStudioExportState::idle()) << "the cancel was lost";
    finish.open();
    renderQueue.drain();
    settle();
    delete window;
}

// "Exported" shows the file itself, selected in the file manager.
TEST_F(StudioWindowSaveTest, ExportedShowsTheFileSelected) {
    QPointer<RecordingStudioWindow> window = openWindow(makeSession());
    const fs::path movie = root() / "Exports" / "Demo.mp4";
    window->model().applyExportState(RecordingStudioExportState::finished(movie), window->model().exportGeneration());
    flush();
    QToolButton* exported = button(window, "exportedButton");
    ASSERT_NE(exported, nullptr);
    EXPECT_EQ(exported->toolTip(), "Show the video in Files");
    exported->click();
    EXPECT_EQ(revealed, std::vector<fs::path>{movie});
    delete window;
}

}  // namespace
}  // namespace studio::testing
