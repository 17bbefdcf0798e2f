// Sharing the edit as a link, on a fake renderer and a fake uploader.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>

#include "StudioModelHarness.h"
#include "foundation/Paths.h"
#include "platform/Launcher.h"
#include "studio/export/ExportFeedback.h"
#include "studio/export/RecordingStudioExporter.h"
#include "studio/export/ShareableMovie.h"
#include "support/Gate.h"
#include "support/WaitUntil.h"

namespace studio::testing {
namespace {

using Kind = RecordingStudioShareState::Kind;

class RecordingLauncher final : public platform::Launcher {
public:
    void setProgress(double fraction) override { shown.push_back(fraction); }
    void clearProgress() override { ++clears; }
    std::vector<double> shown;
    int clears = 0;
};

class StudioShareTest : public StudioModelTest {
protected:
    struct Upload {
        foundation::Uuid id;
        fs::path file;
        std::optional<std::string> title;
        bool socialEnabled = false;
        StudioShareServices::UploadDone done;
    };

    StudioShareTest() : dock(launcher), exports{renderQueue, audioQueue} {
        exports.dock = &dock;
        exports.render = [this](const RecordingStudioExporter::Configuration& configuration,
                                const RecordingStudioExporter::CancelFlag& flag,
                                const StudioExportServices::Progress& progress)
            -> std::expected<fs::path, RecordingStudioExportError> {
            int index = 0;
            {
                std::lock_guard lock(mutex);
                configurations.push_back(configuration);
                progressCallbacks.push_back(progress);
                index = static_cast<int>(configurations.size());
                progress(0.4);
            }
            renderGate.pass();
            if (flag.isCancelled() && honoursCancel) {
                return std::unexpected(
                    RecordingStudioExportError{RecordingStudioExportError::Kind::cancelled});
            }
            if (renderError) return std::unexpected(*renderError);
            const fs::path movie = root() / "tmp" / ("render-" + std::to_string(index) + ".mp4");
            writeFile(movie, "rendered movie");
            return movie;
        };
    }

    void TearDown() override {
        openRenders();
        renderQueue.drain();
        unsetenv("KESTRELCAPTURE_EXPORT_BYPASS_CACHE");
        StudioModelTest::TearDown();
    }

    RecordingStudioModel& openShareable(const fs::path& url) {
        auto screenPlayer = std::make_unique<platform::FakeMoviePlayer>();
        screen = screenPlayer.get();
        screen->setFileDuration(url / "screen.mov", 10);
        StudioModelServices made = services();
        made.exports = &exports;
        made.share.upload = [this](const foundation::Uuid& id, const fs::path& file,
                                   const std::optional<std::string>& title, bool social,
                                   StudioShareServices::UploadDone done) {
            uploads.push_back({id, file, title, social, std::move(done)});
        };
        made.share.cancelUpload = [this](const foundation::Uuid& id) {
            cancelledUploads.push_back(id);
        };
        made.share.historyItemID =
            [this](const std::string& path) -> std::optional<foundation::Uuid> {
            const auto found = historyRows.find(path);
            return found == historyRows.end() ? std::nullopt : std::optional(found->second);
        };
        made.share.recordLink = [this](const std::string& link, const fs::path& file,
                                       const std::optional<foundation::Uuid>& item) {
            recordedLinks.push_back(link + " " + file.filename().string() +
                                    (item ? " " + item->toString() : ""));
        };
        made.share.dismissCards = [this](const fs::path& file) { dismissed.push_back(file); };
        made.share.copyLink = [this](const std::string& link) { clipboard = link; };
        model =
            std::make_unique<RecordingStudioModel>(url, std::move(made), std::move(screenPlayer),
                                                   std::make_unique<platform::FakeMoviePlayer>());
        model->load();
        settle();
        EXPECT_TRUE(model->isLoaded()) << model->loadError().value_or("");
        return *model;
    }

    // Renders wait at the gate once it is closed, until it opens.
    void holdRenders() { renderGate.close(); }
    void openRenders() { renderGate.open(); }
    // Runs the main thread's share of the work until `count` renders have started.
    bool rendersReach(int count) {
        return testing_support::waitUntil(
            [&] {
                settle();
                return renderCount() == count;
            },
            std::chrono::seconds(5));
    }
    int renderCount() {
        std::lock_guard lock(mutex);
        return static_cast<int>(configurations.size());
    }
    // Runs what the renders and the media queue hand back.
    void finishWork() {
        for (int round = 0; round < 5; ++round) {
            renderQueue.drain();
            settle();
        }
    }
    void startShare(const std::string& title = "Demo") {
        model->share(title, true);
        finishWork();
    }

    RecordingLauncher launcher;
    DockExportProgressCoordinator dock;
    foundation::SerialQueue renderQueue{"share-test-render"};
    foundation::SerialQueue audioQueue{"share-test-audio"};
    StudioExportServices exports;
    std::mutex mutex;
    testing_support::Gate renderGate;
    std::vector<RecordingStudioExporter::Configuration> configurations;  // guarded by mutex
    std::vector<StudioExportServices::Progress> progressCallbacks;       // guarded by mutex
    std::optional<RecordingStudioExportError> renderError;
    std::atomic<bool> honoursCancel = true;

    std::vector<Upload> uploads;
    std::vector<foundation::Uuid> cancelledUploads;
    std::map<std::string, foundation::Uuid> historyRows;
    std::vector<std::string> recordedLinks;
    std::vector<fs::path> dismissed;
    std::string clipboard;
};

TEST_F(StudioShareTest, ARenderIsStoredUploadedAndItsLinkCopiedAndRecorded) {
    const fs::path session = makeSession();
    const foundation::Uuid row = foundation::Uuid::make();
    historyRows[foundation::standardized(session).string()] = row;
    RecordingStudioModel& studio = openShareable(session);
    studio.setExportRange(TimeRange{2, 5});  // a marked part doesn't limit what is shared

    holdRenders();
    studio.share("  Demo take \n", true);
    EXPECT_EQ(studio.shareState(), RecordingStudioShareState::rendering(0));
    ASSERT_TRUE(rendersReach(1));
    settle();
    EXPECT_EQ(studio.shareState(), RecordingStudioShareState::rendering(0.4));
    EXPECT_EQ(dock.progressByTask().size(), 1u);
    EXPECT_DOUBLE_EQ(configurations[0].clipTimeline.duration(), 10);
    openRenders();
    finishWork();

    EXPECT_TRUE(dock.progressByTask().empty());
    EXPECT_FALSE(fs::exists(root() / "tmp" / "render-1.mp4")) << "moved into the session folder";
    const auto stored =
        recorder::RecordingSession(session).upToDateExportURL(studio.storedForm(studio.makeEditDocument()));
    ASSERT_TRUE(stored);
    EXPECT_EQ(studio.shareState().kind, Kind::uploading);
    progressCallbacks[0](0.9);  // late: changes nothing
    settle();
    EXPECT_EQ(studio.shareState().kind, Kind::uploading);
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].file, *stored);
    EXPECT_EQ(uploads[0].id, row);
    EXPECT_EQ(studio.shareItemID(), row);
    EXPECT_EQ(uploads[0].title, "Demo take");
    EXPECT_TRUE(uploads[0].socialEnabled);

    uploads[0].done(std::string("https://share.example/abc"));
    EXPECT_EQ(studio.shareState(),
              RecordingStudioShareState::finished("https://share.example/abc"));
    EXPECT_EQ(clipboard, "https://share.example/abc");
    EXPECT_EQ(recordedLinks,
              std::vector<std::string>{"https://share.example/abc " + stored->filename().string() +
                                       " " + row.toString()});
    EXPECT_EQ(dismissed, std::vector<fs::path>{session});
}

// A share started inside the effects' quiet period renders with the newest effects track, so
// the movie stored as matching this edit carries this edit's sounds.
TEST_F(StudioShareTest, AShareWaitsForTheSoundEffectsOfTheLatestEdit) {
    const fs::path session = makeSession();
    recorder::PointerCaptureFile input;
    input.presses.push_back({.time = 2, .x = 0.5, .y = 0.5});
    writeFile(session / "input.json", recorder::RecordingSession::encode(input).value());
    RecordingStudioModel& studio = openShareable(session);
    advance(0.3);
    ASSERT_TRUE(studio.soundEffectsFile());

    RecordingSoundEffectsSettings effects = studio.soundEffects();
    effects.clickSound = RecordingClickSound::mechanical;
    studio.setSoundEffects(effects);
    startShare();
    EXPECT_EQ(renderCount(), 0);
    advance(0.3);
    finishWork();
    ASSERT_EQ(renderCount(), 1);
    ASSERT_TRUE(configurations[0].soundEffects);
    EXPECT_EQ(configurations[0].soundEffects->url, studio.soundEffectsFile()->url);
    EXPECT_EQ(renderer.last.clickSound, RecordingClickSound::mechanical);
}

TEST_F(StudioShareTest, SharingAnUnchangedEditAgainUploadsTheStoredMovie) {
    const fs::path session = makeSession();
    RecordingStudioModel& studio = openShareable(session);
    startShare();
    ASSERT_EQ(uploads.size(), 1u);
    uploads[0].done(std::string("https://share.example/1"));

    studio.share("   ", false);
    EXPECT_EQ(studio.shareState().kind, Kind::uploading);
    finishWork();
    EXPECT_EQ(renderCount(), 1);
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[1].file, uploads[0].file);
    EXPECT_FALSE(uploads[1].title) << "a title of spaces is no title";
    EXPECT_FALSE(uploads[1].socialEnabled);
    // No history row: a fresh id each time, kept in shareItemID.
    EXPECT_NE(uploads[1].id, uploads[0].id);
    EXPECT_EQ(studio.shareItemID(), uploads[1].id);

    // The bypass renders anew, but only for the value "1".
    uploads[1].done(std::string("https://share.example/2"));
    setenv("KESTRELCAPTURE_EXPORT_BYPASS_CACHE", "yes", 1);
    studio.share("Demo", true);
    EXPECT_EQ(studio.shareState().kind, Kind::uploading);
    uploads.back().done(std::string("https://share.example/3"));
    setenv("KESTRELCAPTURE_EXPORT_BYPASS_CACHE", "1", 1);
    studio.share("Demo", true);
    EXPECT_EQ(studio.shareState(), RecordingStudioShareState::rendering(0));
    finishWork();
    EXPECT_EQ(renderCount(), 2);
}

// The movie a share stores is current for what reads the recording's folder (the uploader, a
// card's save), edited or not, so the upload that follows never renders the recording again.
TEST_F(StudioShareTest, TheSharedMovieIsCurrentForTheRecordingsFolder) {
    for (const bool edited : {false, true}) {
        SCOPED_TRACE(edited ? "edited" : "as recorded");
        const fs::path session = makeSession({}, edited ? "2025-03-05-14-07-10" : "2025-03-05-14-07-11");
        RecordingStudioModel& studio = openShareable(session);
        if (edited) studio.setAudioVolume(0.5);
        const int before = renderCount();
        startShare();
        ASSERT_EQ(renderCount(), before + 1);
        ASSERT_FALSE(uploads.empty());
        EXPECT_FALSE(ShareableMovie::needsFreshRender(uploads.back().file));
        uploads.back().done(std::string("https://share.example/1"));

        startShare();
        EXPECT_EQ(renderCount(), before + 1) << "the stored movie goes again";
        model.reset();
    }
}

// A cancel says so until the next share, and nothing that ends afterwards changes that.
TEST_F(StudioShareTest, CancellingStopsTheShareAndALateResultChangesNothing) {
    const fs::path session = makeSession();
    RecordingStudioModel& studio = openShareable(session);
    holdRenders();
    studio.share("Demo", true);
    ASSERT_TRUE(rendersReach(1));
    EXPECT_FALSE(studio.canStartVideoExport()) << "no export while a share renders";
    studio.cancelShare();
    EXPECT_EQ(studio.shareState().kind, Kind::cancelled);
    openRenders();
    finishWork();
    EXPECT_EQ(studio.shareState().kind, Kind::cancelled);
    EXPECT_TRUE(uploads.empty());
    EXPECT_TRUE(dock.progressByTask().empty());
    EXPECT_FALSE(recorder::RecordingSession(session).exportedMovieURL());

    // A render that finishes its movie after the cancel leaves no temporary file either.
    honoursCancel = false;
    setenv("KESTRELCAPTURE_EXPORT_BYPASS_CACHE", "1", 1);
    holdRenders();
    studio.share("Demo", true);
    ASSERT_TRUE(rendersReach(2));
    studio.cancelShare();
    openRenders();
    finishWork();
    EXPECT_FALSE(fs::exists(root() / "tmp" / "render-2.mp4"));
    EXPECT_EQ(studio.shareState().kind, Kind::cancelled);
    EXPECT_TRUE(uploads.empty());

    // While uploading, the upload under the share's id is cancelled too.
    startShare();
    ASSERT_EQ(uploads.size(), 1u);
    studio.cancelShare();
    EXPECT_EQ(studio.shareState().kind, Kind::cancelled);
    EXPECT_EQ(cancelledUploads, std::vector<foundation::Uuid>{uploads[0].id});
    uploads[0].done(std::string("https://share.example/late"));
    EXPECT_EQ(studio.shareState().kind, Kind::cancelled);
    EXPECT_TRUE(clipboard.empty());
}

TEST_F(StudioShareTest, FailuresShowTheirSentenceAndACancellationNothing) {
    using Error = RecordingStudioExportError;
    struct Case {
        const char* name;
        std::optional<Error> renderError;
        std::optional<StudioShareFailure> uploadFailure;
        RecordingStudioShareState expected;
    };
    const Case cases[] = {
        {"render fails", Error{Error::Kind::writerFailed}, std::nullopt,
         RecordingStudioShareState::failed("Writing the exported video failed.")},
        {"render cancelled", Error{Error::Kind::cancelled}, std::nullopt,
         RecordingStudioShareState::idle()},
        {"upload fails", std::nullopt, StudioShareFailure{false, "The upload failed."},
         RecordingStudioShareState::failed("The upload failed.")},
        {"upload cancelled", std::nullopt, StudioShareFailure{true, ""},
         RecordingStudioShareState::idle()},
    };
    setenv("KESTRELCAPTURE_EXPORT_BYPASS_CACHE", "1", 1);
    RecordingStudioModel& studio = openShareable(makeSession());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uploads.clear();
        renderError = c.renderError;
        startShare();
        if (c.uploadFailure) {
            ASSERT_EQ(uploads.size(), 1u);
            uploads[0].done(std::unexpected(*c.uploadFailure));
        }
        EXPECT_EQ(studio.shareState(), c.expected);
        EXPECT_TRUE(clipboard.empty());
    }
    EXPECT_TRUE(dock.progressByTask().empty());
}

TEST_F(StudioShareTest, AShareStartsOnlyWhenItCan) {
    const fs::path session = makeSession();
    open(session);
    model->share("Demo", true);  // not loaded
    EXPECT_EQ(model->shareState().kind, Kind::idle);

    cloudConfigured = false;
    RecordingStudioModel& studio = openShareable(session);
    studio.share("Demo", true);
    EXPECT_EQ(studio.shareState().kind, Kind::idle);

    cloudConfigured = true;
    startShare();
    studio.share("Again", true);  // busy uploading
    finishWork();
    EXPECT_EQ(renderCount(), 1);
    EXPECT_EQ(uploads.size(), 1u);
    // A finished share may start again; the old link stays until the new one replaces it.
    uploads[0].done(std::string("https://share.example/1"));
    studio.setShowsKeystrokes(!studio.showsKeystrokes());
    startShare();
    EXPECT_EQ(renderCount(), 2);
    EXPECT_EQ(clipboard, "https://share.example/1");
}

}  // namespace
}  // namespace studio::testing
