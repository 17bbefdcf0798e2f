// The Studio window with the model's own save, discard and share behind its controls,
// offscreen on fake players.

#include <gtest/gtest.h>

#include <atomic>

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QToolButton>

#include "studio/export/RecordingStudioExporter.h"
#include "studio/model/StudioModelHarness.h"
#include "studio/view/RecordingStudioWindow.h"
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
                    return std::make_unique<RecordingStudioModel>(
                        url, std::move(made), std::move(screenPlayer),
                        std::make_unique<platform::FakeMoviePlayer>());
                },
            .defaults = defaults(),
            .isCloudConfigured = [this] { return cloudConfigured; },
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
    ASSERT_NE(button(window, "shareButton"), nullptr);
    EXPECT_EQ(button(window, "shareButton")->text(), "Couldn't Share");
    EXPECT_EQ(button(window, "shareButton")->toolTip(), "The recording has no video track.");
    EXPECT_TRUE(button(window, "shareButton")->isEnabled()) << "a failed share may start again";
    delete window;
}

}  // namespace
}  // namespace studio::testing
