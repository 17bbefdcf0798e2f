#include "app/AppDelegate.h"

#include <functional>
#include <string>
#include <vector>

#include <QUrl>
#include <gtest/gtest.h>

#include "FakeRecorder.h"
#include "foundation/Clock.h"

namespace {

using app::AppDelegate;
using app::LaunchSurface;
using app::QuitWhileRecordingChoice;
using capture::ScreenRecordingState;
namespace fs = std::filesystem;

class AppDelegateTest : public ::testing::Test {
protected:
    AppDelegate makeDelegate() {
        return AppDelegate({
            .clock = clock,
            .recorder = recorder,
            .routeCommand = [this](const QUrl& url) { log.push_back("route " + url.toString().toStdString()); },
            .openLibrary = [this] { log.push_back("library"); },
            .showFirstRunNotice = [this] { log.push_back("first-run notice"); },
            .lastOutsideClickDismissal = [this] { return lastDismissal; },
            .flushPendingDrafts = [this] { log.push_back("flush drafts"); },
            .keepUnsavedEditorEdits = [this] { log.push_back("keep editor edits"); },
            .askToFinishRecording =
                [this] {
                    log.push_back("ask");
                    if (whileAsking) whileAsking();
                    return answer;
                },
            .addRecordingToHistory =
                [this](const fs::path& session) { log.push_back("history " + session.string()); },
            .terminate = [this] { log.push_back("terminate"); },
        });
    }

    foundation::FakeClock clock;
    app::testing::FakeRecorder recorder;
    std::optional<foundation::Date> lastDismissal;
    QuitWhileRecordingChoice answer = QuitWhileRecordingChoice::cancel;
    // Runs while the question is open, before it is answered.
    std::function<void()> whileAsking;
    std::vector<std::string> log;
};

TEST(LaunchSurfaceTest, FirstLaunchShowsTheNoticeOtherLaunchesTheLibrary) {
    struct Case {
        const char* name;
        bool background;
        bool openedFiles;
        bool firstLaunch;
        LaunchSurface expected;
    };
    const Case cases[] = {
        {"first launch", false, false, true, LaunchSurface::firstRunNotice},
        {"later launch", false, false, false, LaunchSurface::library},
        {"autostart, first launch", true, false, true, LaunchSurface::nothing},
        {"autostart", true, false, false, LaunchSurface::nothing},
        {"opened a file on the first launch", false, true, true, LaunchSurface::nothing},
        {"opened a file", false, true, false, LaunchSurface::nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(app::launchSurface({.startedInBackground = c.background,
                                      .openedFiles = c.openedFiles,
                                      .isFirstLaunch = c.firstLaunch}),
                  c.expected);
    }
}

TEST_F(AppDelegateTest, CommandURLsGoToTheRouterAndDoNotCountAsOpenedFiles) {
    auto delegate = makeDelegate();
    delegate.handleOpenedURLs({QUrl("KESTRELCAPTURE://LIBRARY"), QUrl("kestrelcapture:capture")});
    EXPECT_EQ(log, (std::vector<std::string>{"route kestrelcapture://library",
                                             "route kestrelcapture:capture"}));
    EXPECT_FALSE(delegate.openedFilesAtLaunch());
    EXPECT_TRUE(delegate.pendingOpenURLs().empty());

    // The launch-time Library decision still applies after a command URL.
    log.clear();
    delegate.finishLaunch({.isFirstLaunch = false});
    EXPECT_EQ(log, std::vector<std::string>{"library"});
}

TEST_F(AppDelegateTest, FilesBeforeTheWiringAreOpenedOnceWhenItRuns) {
    auto delegate = makeDelegate();
    const QUrl picture = QUrl::fromLocalFile("/home/me/a.jpg");
    const QUrl notes = QUrl::fromLocalFile("/home/me/notes.txt");
    delegate.handleOpenedURLs({picture, QUrl("kestrelcapture://capture"), notes});
    EXPECT_TRUE(delegate.openedFilesAtLaunch());
    EXPECT_EQ(delegate.pendingOpenURLs(), (std::vector<QUrl>{picture, notes}));

    std::vector<std::vector<QUrl>> opened;
    delegate.setOnOpenFiles([&](const std::vector<QUrl>& files) { opened.push_back(files); });
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], (std::vector<QUrl>{picture, notes}));
    EXPECT_TRUE(delegate.pendingOpenURLs().empty());

    // A wiring that runs again opens nothing twice; later files go straight through.
    delegate.setOnOpenFiles([&](const std::vector<QUrl>& files) { opened.push_back(files); });
    EXPECT_EQ(opened.size(), 1u);
    delegate.handleOpenedURLs({notes});
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], std::vector<QUrl>{notes});

    // A launch that opened files shows nothing more.
    log.clear();
    delegate.finishLaunch({.isFirstLaunch = true});
    EXPECT_TRUE(log.empty());
}

TEST_F(AppDelegateTest, FinishLaunchOnAFirstLaunchPostsOnlyTheNotice) {
    auto delegate = makeDelegate();
    delegate.finishLaunch({.isFirstLaunch = true});
    EXPECT_EQ(log, std::vector<std::string>{"first-run notice"});
    log.clear();
    delegate.finishLaunch({.startedInBackground = true, .isFirstLaunch = true});
    EXPECT_TRUE(log.empty());
}

TEST_F(AppDelegateTest, AReopenRightAfterAnOutsideClickIsIgnored) {
    auto delegate = makeDelegate();
    lastDismissal = clock.now();
    clock.advance(0.5);
    delegate.handleReopen();
    EXPECT_TRUE(log.empty());
    clock.advance(0.1);
    delegate.handleReopen();
    EXPECT_EQ(log, std::vector<std::string>{"library"});
}

TEST_F(AppDelegateTest, QuittingWhileIdleTerminatesAtOnce) {
    auto delegate = makeDelegate();
    EXPECT_TRUE(delegate.confirmQuit());
    EXPECT_EQ(log, (std::vector<std::string>{"flush drafts", "terminate"}));
}

TEST_F(AppDelegateTest, CancelKeepsTheProgramAndTheRecordingRunning) {
    for (const auto state : {ScreenRecordingState::starting, ScreenRecordingState::recording,
                             ScreenRecordingState::paused, ScreenRecordingState::finishing}) {
        log.clear();
        recorder.recorderState = state;
        auto delegate = makeDelegate();
        EXPECT_FALSE(delegate.confirmQuit());
        EXPECT_EQ(log, (std::vector<std::string>{"flush drafts", "ask"}));
        EXPECT_FALSE(recorder.pendingQuit);
        EXPECT_EQ(recorder.stops, 0);
    }
}

TEST_F(AppDelegateTest, FinishQuitsOnlyOnceTheRecordingIsInTheHistory) {
    recorder.recorderState = ScreenRecordingState::recording;
    answer = QuitWhileRecordingChoice::finishAndQuit;
    auto delegate = makeDelegate();
    EXPECT_TRUE(delegate.confirmQuit());
    EXPECT_EQ(log, (std::vector<std::string>{"flush drafts", "ask"}));
    ASSERT_TRUE(recorder.pendingQuit);

    // A second quit request while the recording is being saved only waits with the first.
    EXPECT_TRUE(delegate.confirmQuit());
    EXPECT_EQ(log, (std::vector<std::string>{"flush drafts", "ask"}));

    recorder.finishSaving(fs::path("/rec/Kestrelcapture_1.zephyrsnaprec"));
    EXPECT_EQ(log, (std::vector<std::string>{"flush drafts", "ask",
                                             "history /rec/Kestrelcapture_1.zephyrsnaprec",
                                             "terminate"}));
}

// Once the recording is saved the quit is an ordinary one: an editor may still ask and the
// user cancel it there, and a later quit then works as the first did.
TEST_F(AppDelegateTest, AQuitCalledOffAfterTheRecordingWasSavedCanBeAskedForAgain) {
    recorder.recorderState = ScreenRecordingState::recording;
    answer = QuitWhileRecordingChoice::finishAndQuit;
    auto delegate = makeDelegate();
    delegate.confirmQuit();
    recorder.finishSaving(fs::path("/rec/Kestrelcapture_1.zephyrsnaprec"));
    ASSERT_EQ(log.back(), "terminate");

    log.clear();
    EXPECT_TRUE(delegate.confirmQuit());
    EXPECT_EQ(log, (std::vector<std::string>{"flush drafts", "terminate"}));

    // A recording begun since is asked about again.
    log.clear();
    recorder.recorderState = ScreenRecordingState::recording;
    answer = QuitWhileRecordingChoice::cancel;
    EXPECT_FALSE(delegate.confirmQuit());
    EXPECT_EQ(log, (std::vector<std::string>{"flush drafts", "ask"}));
}

// A logout while the user's quit waits for the recording keeps the editors' edits (nobody
// is left to answer their question) and ends once, with the save.
TEST_F(AppDelegateTest, ASignalWhileAQuitWaitsForTheRecorderStillKeepsTheEditorsEdits) {
    recorder.recorderState = ScreenRecordingState::recording;
    answer = QuitWhileRecordingChoice::finishAndQuit;
    auto delegate = makeDelegate();
    delegate.confirmQuit();
    ASSERT_TRUE(recorder.pendingQuit);
    log.clear();
    delegate.quitWithoutAsking();
    delegate.quitWithoutAsking();
    EXPECT_TRUE(delegate.confirmQuit());
    EXPECT_EQ(log, (std::vector<std::string>{"flush drafts", "keep editor edits"}));
    recorder.finishSaving(fs::path("/rec/Kestrelcapture_1.zephyrsnaprec"));
    EXPECT_EQ(log, (std::vector<std::string>{"flush drafts", "keep editor edits",
                                             "history /rec/Kestrelcapture_1.zephyrsnaprec", "terminate"}));
}

TEST_F(AppDelegateTest, FinishQuitsWhenNothingWasSaved) {
    recorder.recorderState = ScreenRecordingState::starting;
    answer = QuitWhileRecordingChoice::finishAndQuit;
    auto delegate = makeDelegate();
    delegate.confirmQuit();
    recorder.finishSaving(std::nullopt);
    EXPECT_EQ(log, (std::vector<std::string>{"flush drafts", "ask", "terminate"}));
}

TEST_F(AppDelegateTest, ARecordingThatEndedDuringTheQuestionQuitsWithoutFinishing) {
    recorder.recorderState = ScreenRecordingState::recording;
    answer = QuitWhileRecordingChoice::finishAndQuit;
    whileAsking = [this] { recorder.recorderState = ScreenRecordingState::idle; };
    auto delegate = makeDelegate();
    delegate.confirmQuit();
    EXPECT_FALSE(recorder.pendingQuit);
    EXPECT_EQ(log, (std::vector<std::string>{"flush drafts", "ask", "terminate"}));
}

TEST_F(AppDelegateTest, AQuitAskedForWhileTheQuestionIsOpenWaitsForItsAnswer) {
    recorder.recorderState = ScreenRecordingState::recording;
    auto delegate = makeDelegate();
    // The tray's Quit again, from the question's own event loop.
    whileAsking = [&] { EXPECT_FALSE(delegate.confirmQuit()); };
    EXPECT_FALSE(delegate.confirmQuit());
    EXPECT_EQ(log, (std::vector<std::string>{"flush drafts", "ask"}));
}

}  // namespace
