// The movie, animated-image and sound exports of the Studio on a fake renderer, encoder,
// sound exporter and export folder: states, generations, cancel, reuse and what follows a
// saved file.

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "platform/Launcher.h"
#include "support/Gate.h"
#include "support/WaitUntil.h"
#include "studio/export/ExportFeedback.h"
#include "studio/model/StudioModelHarness.h"

namespace studio::testing {
namespace {

using namespace std::chrono_literals;
using State = RecordingStudioExportState;

class RecordingLauncher final : public platform::Launcher {
public:
    void setProgress(double fraction) override { shown.push_back(fraction); }
    void clearProgress() override { ++clears; }
    std::vector<double> shown;
    int clears = 0;
};

class StudioExportRunTest : public StudioModelTest {
protected:
    StudioExportRunTest() : dock(launcher), exports{queue, audioQueue} {
        exports.render = [this](const RecordingStudioExporter::Configuration& configuration,
                                const RecordingStudioExporter::CancelFlag& flag, const StudioExportServices::Progress& progress) {
            {
                std::lock_guard lock(mutex);
                configurations.push_back(configuration);
                progressCallbacks.push_back(progress);
            }
            renderGate.pass();
            progress(1);
            if (flag.isCancelled()) return std::expected<fs::path, RecordingStudioExportError>(
                std::unexpected(RecordingStudioExportError{RecordingStudioExportError::Kind::cancelled}));
            if (renderError) return std::expected<fs::path, RecordingStudioExportError>(std::unexpected(*renderError));
            const fs::path movie = temporary("render-" + std::to_string(configurations.size()) + ".mov");
            return std::expected<fs::path, RecordingStudioExportError>(movie);
        };
        exports.encodeAnimation = [this](const fs::path& movie, const fs::path& output, int fps, GIFExportOptions::Kind,
                                         const StudioExportServices::Progress& progress,
                                         const platform::MovieReader::CancelCheck& cancelled)
            -> std::expected<void, GIFEncoder::Error> {
            writeFile(output, "GIF89a");
            {
                std::lock_guard lock(mutex);
                encodedFrom = movie;
                encodedFps = fps;
                animation = output;
            }
            progress(0.5);
            encodeGate.pass();
            if (cancelled()) return std::unexpected(GIFEncoder::Error(platform::MovieError::Cancelled));
            return {};
        };
        exports.exportAudio = [this](const RecordingAudioExporter::Configuration& configuration,
                                     const RecordingStudioExporter::CancelFlag& flag,
                                     const StudioExportServices::Progress& progress)
            -> std::expected<fs::path, RecordingAudioExportError> {
            {
                std::lock_guard lock(mutex);
                audioConfigurations.push_back(configuration);
                audioProgress.push_back(progress);
            }
            audioGate.pass();
            if (flag.isCancelled()) return std::unexpected(RecordingAudioExportError{RecordingAudioExportError::Kind::cancelled});
            return temporary("sound-" + std::to_string(audioConfigurations.size()) + "." +
                             std::string(rawValue(configuration.format)));
        };
        exports.saveToExportFolder = [this](const fs::path& source, const std::string& name,
                                            const fs::path& folder) -> std::expected<fs::path, std::string> {
            {
                std::lock_guard lock(mutex);
                ++copiesStarted;
            }
            saveGate.pass();
            fs::create_directories(folder);
            std::error_code error;
            fs::copy_file(source, folder / name, fs::copy_options::overwrite_existing, error);
            if (error) return std::unexpected(error.message());
            return folder / name;
        };
        exports.exportFolder = [this] { return exportFolder(); };
        exports.sanitizedFileName = [](std::string_view name) { return std::string(name); };
        exports.dock = &dock;
        exports.announce = [this](const fs::path& file) { announced.push_back(file); };
        exports.copyToClipboard = [this](const fs::path& file) { clipboard.push_back(file); };
        exports.reveal = [this](const fs::path& file) { revealed.push_back(file); };
        exports.dismissCards = [this](const fs::path& folder) { dismissed.push_back(folder); };
        exports.save = [this](RecordingStudioModel&) { ++saves; };
    }
    void TearDown() override {
        renderGate.open();
        saveGate.open();
        encodeGate.open();
        audioGate.open();
        model.reset();
        queue.drain();
        audioQueue.drain();
        StudioModelTest::TearDown();
    }

    fs::path exportFolder() { return root() / "Exports"; }
    fs::path temporary(const std::string& name) {
        const fs::path file = root() / "tmp-renders" / name;
        writeFile(file, "temporary");
        return file;
    }
    std::vector<fs::path> exported() {
        std::vector<fs::path> files;
        if (fs::exists(exportFolder())) {
            for (const auto& entry : fs::directory_iterator(exportFolder())) files.push_back(entry.path().filename());
        }
        return files;
    }
    bool temporariesLeft() {
        if (!fs::exists(root() / "tmp-renders")) return false;
        return !fs::is_empty(root() / "tmp-renders") || (animation && fs::exists(*animation));
    }

    RecordingStudioModel& openDemo(SessionSpec spec = {.seconds = 90}) {
        const fs::path folder = makeSession(spec, "Demo");
        auto screenPlayer = std::make_unique<platform::FakeMoviePlayer>();
        screen = screenPlayer.get();
        StudioModelServices made = services();
        made.exports = &exports;
        model = std::make_unique<RecordingStudioModel>(folder, std::move(made), std::move(screenPlayer),
                                                       std::make_unique<platform::FakeMoviePlayer>());
        model->load();
        settle();
        EXPECT_TRUE(model->isLoaded());
        return *model;
    }

    bool rendersStarted(std::size_t count) {
        return testing_support::waitUntil(
            [&] {
                std::lock_guard lock(mutex);
                return progressCallbacks.size() == count;
            },
            5s);
    }

    // Runs the export queues and what they post until nothing is left.
    void finishWork() {
        for (int round = 0; round < 20; ++round) {
            settle();
            queue.drain();
            audioQueue.drain();
            if (poster.drain() == 0 && poster.pendingCount() == 0) return;
        }
    }

    RecordingLauncher launcher;
    DockExportProgressCoordinator dock;
    foundation::SerialQueue queue{"export-run-test"};
    foundation::SerialQueue audioQueue{"export-run-test-audio"};
    StudioExportServices exports;
    std::mutex mutex;
    std::vector<RecordingStudioExporter::Configuration> configurations;
    std::vector<StudioExportServices::Progress> progressCallbacks;
    std::optional<RecordingStudioExportError> renderError;
    testing_support::Gate renderGate, saveGate, encodeGate, audioGate;
    std::optional<fs::path> encodedFrom, animation;
    int encodedFps = 0;
    std::vector<RecordingAudioExporter::Configuration> audioConfigurations;
    std::vector<StudioExportServices::Progress> audioProgress;
    std::vector<fs::path> announced, clipboard, revealed, dismissed;
    int saves = 0;
    int copiesStarted = 0;
};

TEST_F(StudioExportRunTest, AMovieIsRenderedCopiedOutAndAnnounced) {
    RecordingStudioModel& studio = openDemo();
    VideoCompressionSettings settings = studio.exportSettings();
    settings.container = VideoExportContainer::mp4;
    studio.exportVideo(settings, TimeRange{5.4, 83.5}, true);
    EXPECT_EQ(studio.exportSettings(), settings);
    EXPECT_EQ(studio.exportState(), State::exporting(0));
    EXPECT_EQ(dock.progressByTask().size(), 1u);
    studio.exportVideo(settings, std::nullopt, false);  // one at a time
    finishWork();

    const fs::path saved = exportFolder() / "Demo (0.05\u20131.24).mp4";
    EXPECT_EQ(studio.exportState(), State::finished(saved));
    ASSERT_EQ(configurations.size(), 1u);
    EXPECT_NEAR(configurations[0].clipTimeline.duration(), 78.1, 1e-9);
    EXPECT_EQ(exported(), std::vector<fs::path>{saved.filename()});
    EXPECT_EQ(announced, std::vector{saved});
    EXPECT_EQ(clipboard, std::vector{saved});
    EXPECT_EQ(revealed, std::vector{saved});
    EXPECT_EQ(dismissed, std::vector{studio.sessionURL()});
    EXPECT_FALSE(temporariesLeft());
    EXPECT_TRUE(dock.progressByTask().empty());
    EXPECT_EQ(launcher.clears, 1);
    EXPECT_EQ(saves, 1);  // the settings change was an unsaved edit
}

// An export pauses the preview, whose player lets go of its movies while the export reads them.
TEST_F(StudioExportRunTest, AnExportPausesThePreviewAndItsPlayerLetsGoOfItsMovies) {
    RecordingStudioModel& studio = openDemo();
    studio.play();
    ASSERT_TRUE(studio.isPlaying());
    studio.exportVideo(studio.exportSettings(), std::nullopt, false);
    EXPECT_FALSE(studio.isPlaying());
    EXPECT_EQ(screen->rate(), 0.0f);
    EXPECT_EQ(screen->readerCloses(), 1);
    finishWork();
}

TEST_F(StudioExportRunTest, CancelIsIdleAtOnceAndLateReportsOfAnOlderExportChangeNothing) {
    RecordingStudioModel& studio = openDemo();
    renderGate.close();
    studio.exportVideo(studio.exportSettings(), std::nullopt, true);
    settle();
    ASSERT_TRUE(rendersStarted(1));
    int handleNotices = 0;
    QObject::connect(&studio, &RecordingStudioModel::propertyChanged, [&](StudioProperty property) {
        if (property == StudioProperty::exportTask) ++handleNotices;
    });
    studio.cancelExport();
    EXPECT_EQ(studio.exportState(), State::idle());
    EXPECT_EQ(handleNotices, 1);  // the handle went
    studio.cancelExport();
    EXPECT_EQ(handleNotices, 1);  // none held: nothing to tell
    renderGate.open();
    finishWork();
    EXPECT_EQ(studio.exportState(), State::idle());
    EXPECT_TRUE(exported().empty());
    EXPECT_FALSE(temporariesLeft());
    EXPECT_TRUE(clipboard.empty());
    EXPECT_TRUE(dock.progressByTask().empty());

    renderGate.close();
    studio.exportVideo(studio.exportSettings(), std::nullopt, false);
    settle();
    ASSERT_TRUE(rendersStarted(2));
    progressCallbacks[0](0.9);  // the cancelled export reports late
    poster.drain();
    EXPECT_EQ(studio.exportState(), State::exporting(0));
    renderGate.open();
    finishWork();
    EXPECT_EQ(studio.exportState(), State::finished(exportFolder() / "Demo.mov"));
    EXPECT_EQ(handleNotices, 2);  // the second export's handle came and stays after it ended
    progressCallbacks[1](0.5);  // after completion
    finishWork();
    EXPECT_EQ(studio.exportState().kind, State::Kind::finished);
}

TEST_F(StudioExportRunTest, ClosingTheStudioStopsTheExportAndAClosedOneStillAnnouncesItsFile) {
    RecordingStudioModel& studio = openDemo();
    renderGate.close();
    studio.exportVideo(studio.exportSettings(), std::nullopt, true);
    settle();
    ASSERT_TRUE(rendersStarted(1));
    studio.tearDown();
    renderGate.open();
    finishWork();
    EXPECT_TRUE(exported().empty());
    EXPECT_TRUE(dock.progressByTask().empty());
    EXPECT_FALSE(temporariesLeft());

    // A model that is gone once the copy is done: the file is still announced and copied.
    RecordingStudioModel& again = openDemo();
    renderGate.close();
    again.exportVideo(again.exportSettings(), std::nullopt, true);
    settle();
    ASSERT_TRUE(rendersStarted(2));
    model.reset();
    renderGate.open();
    finishWork();
    EXPECT_EQ(exported(), std::vector<fs::path>{"Demo.mov"});
    EXPECT_EQ(announced, std::vector{exportFolder() / "Demo.mov"});
    EXPECT_EQ(clipboard, std::vector{exportFolder() / "Demo.mov"});
    EXPECT_TRUE(dock.progressByTask().empty());
}

// An export started inside the effects' quiet period renders once the newest effects track is
// in playback, and carries it; closed while it waits, it takes its taskbar entry along.
TEST_F(StudioExportRunTest, AnExportWaitsForTheSoundEffectsOfTheLatestEdit) {
    recorder::PointerCaptureFile input;  // a click, so there are effects to render
    input.presses.push_back({.time = 2, .x = 0.5, .y = 0.5});
    writeFile(root() / "Demo.zephyrsnaprec" / "input.json", recorder::RecordingSession::encode(input).value());
    RecordingStudioModel& studio = openDemo();
    advance(0.3);
    ASSERT_TRUE(studio.soundEffectsFile());
    const fs::path before = studio.soundEffectsFile()->url;

    RecordingSoundEffectsSettings effects = studio.soundEffects();
    effects.clickSound = RecordingClickSound::mechanical;
    studio.setSoundEffects(effects);
    studio.exportVideo(studio.exportSettings(), std::nullopt, false);
    EXPECT_EQ(studio.exportState(), State::exporting(0));
    finishWork();
    EXPECT_TRUE(configurations.empty());
    advance(0.3);
    finishWork();
    ASSERT_EQ(configurations.size(), 1u);
    ASSERT_TRUE(configurations[0].soundEffects);
    EXPECT_NE(configurations[0].soundEffects->url, before);
    EXPECT_EQ(configurations[0].soundEffects->url, studio.soundEffectsFile()->url);
    EXPECT_EQ(renderer.last.clickSound, RecordingClickSound::mechanical);
    EXPECT_EQ(studio.exportState(), State::finished(exportFolder() / "Demo.mov"));

    effects.clickSound = RecordingClickSound::soft;
    studio.setSoundEffects(effects);
    studio.exportVideo(studio.exportSettings(), std::nullopt, false);
    EXPECT_EQ(dock.progressByTask().size(), 1u);
    studio.tearDown();
    advance(0.3);
    finishWork();
    EXPECT_EQ(configurations.size(), 1u);
    EXPECT_TRUE(dock.progressByTask().empty());
}

TEST_F(StudioExportRunTest, AnUpToDateRenderIsCopiedWithoutRenderingAndStays) {
    RecordingStudioModel& studio = openDemo();
    const recorder::RecordingSession session(studio.sessionURL());
    writeFile(studio.sessionURL() / "Demo.mov", "rendered");
    session.writeRenderStamp(studio.storedForm(studio.makeEditDocument()));
    ASSERT_TRUE(studio.canStartShare());
    saveGate.close();
    studio.exportVideo(studio.exportSettings(), TimeRange{0, 90}, false);  // the whole recording
    // The copy shows as an export under way and holds off a second export and a share.
    EXPECT_EQ(studio.exportState(), State::exporting(0));
    EXPECT_EQ(dock.progressByTask().size(), 1u);
    EXPECT_FALSE(studio.canStartShare());
    const int generation = studio.exportGeneration();
    studio.exportVideo(studio.exportSettings(), std::nullopt, true);
    EXPECT_EQ(studio.exportGeneration(), generation);
    saveGate.open();
    finishWork();
    EXPECT_TRUE(configurations.empty());
    EXPECT_EQ(studio.exportState(), State::finished(exportFolder() / "Demo.mov"));
    EXPECT_EQ(announced, std::vector{exportFolder() / "Demo.mov"});
    EXPECT_TRUE(clipboard.empty());
    EXPECT_TRUE(dock.progressByTask().empty());
    EXPECT_TRUE(fs::exists(studio.sessionURL() / "Demo.mov"));
    EXPECT_EQ(saves, 0);  // nothing edited, nothing saved before

    // Cancelled while it copies: nothing is kept or announced.
    fs::remove(exportFolder() / "Demo.mov");
    saveGate.close();
    studio.exportVideo(studio.exportSettings(), std::nullopt, false);
    EXPECT_EQ(studio.exportState(), State::exporting(0));
    studio.cancelExport();
    saveGate.open();
    finishWork();
    EXPECT_EQ(studio.exportState(), State::idle());
    EXPECT_EQ(announced.size(), 1u);
    EXPECT_TRUE(exported().empty());
    EXPECT_TRUE(dock.progressByTask().empty());
    EXPECT_TRUE(fs::exists(studio.sessionURL() / "Demo.mov"));
}

TEST_F(StudioExportRunTest, ARenderFailureShowsItsSentenceAndNothingElse) {
    RecordingStudioModel& studio = openDemo();
    renderError = RecordingStudioExportError{RecordingStudioExportError::Kind::writerFailed};
    studio.exportVideo(studio.exportSettings(), std::nullopt, true);
    finishWork();
    EXPECT_EQ(studio.exportState(), State::failed("Writing the exported video failed."));
    EXPECT_TRUE(announced.empty());
    EXPECT_TRUE(clipboard.empty());
    EXPECT_TRUE(dock.progressByTask().empty());
}

// The recording's folder goes while its movie renders: the render's own failure gives way to
// the reason, and no export, sound export or share starts after it.
TEST_F(StudioExportRunTest, AnExportOfARecordingWhoseFolderWentSaysSoAndNoneStartsAfter) {
    RecordingStudioModel& studio = openDemo();
    renderGate.close();
    studio.exportVideo(studio.exportSettings(), std::nullopt, true);
    settle();
    ASSERT_TRUE(rendersStarted(1));
    fs::remove_all(studio.sessionURL());
    renderError = RecordingStudioExportError{RecordingStudioExportError::Kind::writerFailed};
    renderGate.open();
    finishWork();
    EXPECT_EQ(studio.exportState(), State::failed(RecordingStudioModel::kSessionFolderGoneExportMessage));
    EXPECT_TRUE(studio.isSessionFolderGone());

    studio.exportVideo(studio.exportSettings(), std::nullopt, false);
    studio.exportAudio();
    studio.share("Demo", false);
    finishWork();
    EXPECT_EQ(studio.exportState().kind, State::Kind::failed);
    EXPECT_EQ(studio.audioExportState().kind, State::Kind::idle);
    EXPECT_EQ(studio.shareState().kind, RecordingStudioShareState::Kind::idle);
    EXPECT_EQ(configurations.size(), 1u);
    EXPECT_FALSE(fs::exists(studio.sessionURL())) << "nothing made the folder again";
}

TEST_F(StudioExportRunTest, AnAnimationRendersSilentlyThenEncodesAndCancelStopsTheEncoder) {
    RecordingStudioModel& studio = openDemo();
    const GIFExportOptions options{VideoCompressionResolution::p480, GIFExportOptions::FrameRate::fps24,
                                   GIFExportOptions::Kind::gif};
    studio.exportAnimatedImage(options, TimeRange{65, 72}, true);
    studio.exportVideo(studio.exportSettings(), std::nullopt, false);  // refused while it runs
    finishWork();
    const fs::path saved = exportFolder() / "Demo (1.05\u20131.12).gif";
    EXPECT_EQ(studio.exportState(), State::finished(saved));
    ASSERT_EQ(configurations.size(), 1u);
    const VideoCompressionSettings& movie = configurations[0].exportSettings;
    EXPECT_TRUE(movie.removeAudio);
    EXPECT_EQ(movie.resolution, VideoCompressionResolution::p480);
    EXPECT_EQ(movie.container, VideoExportContainer::mov);
    EXPECT_EQ(movie.frameRate, VideoExportFrameRate::fps30);
    EXPECT_EQ(encodedFps, 24);
    EXPECT_EQ(launcher.shown, (std::vector<double>{0, 0.75, 0.875}));
    EXPECT_EQ(clipboard, std::vector{saved});
    EXPECT_FALSE(temporariesLeft());

    encodeGate.close();
    studio.exportAnimatedImage({.kind = GIFExportOptions::Kind::apng}, std::nullopt, false);
    settle();
    ASSERT_TRUE(testing_support::waitUntil(
        [&] {
            std::lock_guard lock(mutex);
            return configurations.size() == 2 && animation.has_value();
        },
        5s));
    studio.cancelExport();
    EXPECT_EQ(studio.exportState(), State::idle());
    encodeGate.open();
    finishWork();
    EXPECT_EQ(studio.exportState(), State::idle());
    EXPECT_EQ(exported().size(), 1u);
    EXPECT_FALSE(temporariesLeft());
    EXPECT_TRUE(dock.progressByTask().empty());
}

TEST_F(StudioExportRunTest, SoundExportsClearSixSecondsAfterTheLastAndIgnoreACancelledOne) {
    RecordingStudioModel& studio = openDemo();
    studio.exportAudio();
    finishWork();
    EXPECT_EQ(studio.audioExportState(), State::finished(exportFolder() / "Demo.m4a"));
    EXPECT_EQ(audioConfigurations.at(0).screenURL, studio.sessionURL() / "screen.mov");
    advance(3);
    studio.setAudioExportFormat(RecordingAudioFormat::wav);
    studio.exportAudio();
    finishWork();
    EXPECT_EQ(studio.audioExportState(), State::finished(exportFolder() / "Demo.wav"));
    advance(5);
    EXPECT_EQ(studio.audioExportState().kind, State::Kind::finished);
    advance(1.1);
    EXPECT_EQ(studio.audioExportState(), State::idle());
    EXPECT_TRUE(clipboard.empty());

    audioGate.close();
    studio.exportAudio();
    studio.cancelAudioExport();
    EXPECT_EQ(studio.audioExportState(), State::idle());
    studio.exportAudio();  // a new export beside the cancelled one
    ASSERT_TRUE(testing_support::waitUntil(
        [&] {
            std::lock_guard lock(mutex);
            return audioProgress.size() == 3;
        },
        5s));
    audioProgress[2](0.4);  // the cancelled one reports late
    poster.drain();
    EXPECT_EQ(studio.audioExportState(), State::exporting(0));
    audioGate.open();
    finishWork();
    EXPECT_EQ(studio.audioExportState(), State::finished(exportFolder() / "Demo.wav"));
    EXPECT_TRUE(dock.progressByTask().empty());
}

// Cancelled once its file is being copied out: the copy goes, and nothing is announced.
TEST_F(StudioExportRunTest, ASoundExportCancelledWhileItsFileIsCopiedLeavesNothing) {
    RecordingStudioModel& studio = openDemo();
    saveGate.close();
    studio.exportAudio();
    ASSERT_TRUE(testing_support::waitUntil(
        [&] {
            std::lock_guard lock(mutex);
            return copiesStarted == 1;
        },
        5s));
    studio.cancelAudioExport();
    saveGate.open();
    finishWork();
    EXPECT_EQ(studio.audioExportState(), State::idle());
    EXPECT_TRUE(exported().empty());
    EXPECT_TRUE(announced.empty());
    EXPECT_TRUE(revealed.empty());
    EXPECT_FALSE(temporariesLeft());
    EXPECT_TRUE(dock.progressByTask().empty());
}

TEST_F(StudioExportRunTest, NoSoundAndNoSoundtrackExportsNothing) {
    RecordingStudioModel& studio = openDemo({.seconds = 10, .audioChannels = {}});
    studio.exportAudio();
    EXPECT_EQ(studio.audioExportState(), State::idle());
    finishWork();
    EXPECT_TRUE(audioConfigurations.empty());
}

}  // namespace
}  // namespace studio::testing
