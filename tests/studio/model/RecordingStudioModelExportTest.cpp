// The export part, the exported files' names and the render configuration of the edit.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "library/ScreenshotExport.h"
#include "studio/document/StoredRecordingStudioStyle.h"
#include "studio/model/StudioModelHarness.h"

namespace studio::testing {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

class StudioExportPartTest : public StudioModelTest {
protected:
    StudioExportPartTest() : exports{queue, audioQueue} {
        exports.sanitizedFileName = [](std::string_view name) { return library::sanitizedFileName(name); };
    }
    StudioModelServices services() {
        StudioModelServices made = StudioModelTest::services();
        made.exports = &exports;
        made.fallbackPointer = fallbackPointer;
        return made;
    }
    RecordingStudioModel& openWith(const fs::path& folder) {
        auto screenPlayer = std::make_unique<platform::FakeMoviePlayer>();
        auto cameraPlayer = std::make_unique<platform::FakeMoviePlayer>();
        screen = screenPlayer.get();
        screen->setFileDuration(folder / "screen.mov", 60);
        model = std::make_unique<RecordingStudioModel>(folder, services(), std::move(screenPlayer), std::move(cameraPlayer));
        model->load();
        settle();
        EXPECT_TRUE(model->isLoaded()) << model->loadError().value_or("");
        return *model;
    }
    RecordingStudioModel& openSeconds(double seconds, SessionSpec spec = {}) {
        spec.seconds = seconds;
        return openWith(makeSession(spec));
    }

    foundation::SerialQueue queue{"export-test"};
    foundation::SerialQueue audioQueue{"export-test-audio"};
    StudioExportServices exports;
    std::optional<recorder::PointerArtwork> fallbackPointer;
};

TEST_F(StudioExportPartTest, NormalisingAPartRefusesWholeShortAndUnusableRanges) {
    RecordingStudioModel& studio = openSeconds(60);
    ASSERT_DOUBLE_EQ(studio.duration(), 60);
    struct Case {
        double start, end;
        std::optional<TimeRange> expected;
    };
    const Case cases[] = {
        {0, 60, std::nullopt},
        {0.005, 59.995, std::nullopt},
        {-3, 63, std::nullopt},
        {0.02, 60, TimeRange{0.02, 60}},
        {10, 10.4, std::nullopt},
        {10, 10.5, TimeRange{10, 10.5}},
        {20, 10, std::nullopt},
        {kInf, 20, std::nullopt},
        {std::nan(""), 20, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(studio.normalizedExportRange(c.start, c.end), c.expected) << c.start << " … " << c.end;
    }
}

TEST_F(StudioExportPartTest, TheDefaultPartIsAQuarterFromThePlayheadAtLeastThreeSeconds) {
    struct Case {
        double seconds, playhead;
        TimeRange expected;
    };
    const Case cases[] = {{60, 50, {45, 60}}, {8, 0, {0, 3}}, {2, 0, {0, 2}}};
    for (const Case& c : cases) {
        RecordingStudioModel& studio = openSeconds(c.seconds);
        studio.seek(c.playhead);
        studio.selectDefaultExportPart();
        EXPECT_EQ(studio.exportRange(), c.expected) << c.seconds;
    }
}

TEST_F(StudioExportPartTest, PlayheadCommandsMoveOneEndAndAShortPartAtTheEndIsRefused) {
    RecordingStudioModel& studio = openSeconds(60);
    studio.seek(10);
    studio.startPartAtPlayhead();
    EXPECT_EQ(studio.exportRange(), (TimeRange{10, 60}));
    studio.seek(59.8);
    studio.startPartAtPlayhead();
    EXPECT_EQ(studio.exportRange(), (TimeRange{59.5, 60}));

    studio.setExportRange(std::nullopt);
    studio.seek(0.2);
    studio.endPartAtPlayhead();
    EXPECT_EQ(studio.exportRange(), (TimeRange{0, 0.5}));

    studio.setExportRange(TimeRange{59.8, 61});  // would be 0.2 s long: the old part stays
    EXPECT_EQ(studio.exportRange(), (TimeRange{0, 0.5}));
    studio.setExportRange(TimeRange{7, 2});  // the end is raised to half a second after the start
    EXPECT_EQ(studio.exportRange(), (TimeRange{7, 7.5}));
}

TEST_F(StudioExportPartTest, TimeLabelsAreMinutesAndTwoDigitSeconds) {
    const std::pair<double, const char*> cases[] = {
        {5.4, "0.05"}, {83.5, "1.24"}, {3600, "60.00"}, {59.6, "1.00"}, {0, "0.00"}, {0.5, "0.01"}};
    for (const auto& [seconds, label] : cases) EXPECT_EQ(exportTimeLabel(seconds), label) << seconds;
}

TEST_F(StudioExportPartTest, TitlesComeFromTheProjectNameMadeSafeElseTheFolder) {
    const fs::path folder = makeSession({}, "Demo");
    RecordingStudioModel& studio = openWith(folder);
    const recorder::RecordingSession session(folder);
    const std::pair<const char*, const char*> cases[] = {
        {"  My/Demo: take 2  ", "My-Demo- take 2"}, {"...hidden", "hidden"}, {"   ", "Demo"}};
    for (const auto& [stored, title] : cases) {
        writeFile(folder / "project.json", std::string(R"({"displayName":")") + stored + R"("})");
        EXPECT_EQ(studio.exportTitle(), title) << stored;
    }
    VideoCompressionSettings settings = studio.exportSettings();
    settings.container = VideoExportContainer::mp4;
    studio.setExportSettings(settings);
    EXPECT_EQ(studio.exportFileName(), "Demo.mp4");
    EXPECT_EQ(studio.exportFileName(5.4, 83.5), "Demo (0.05\u20131.24).mp4");
    settings.container.reset();
    studio.setExportSettings(settings);
    EXPECT_EQ(studio.exportFileName(), "Demo.mov");
}

TEST_F(StudioExportPartTest, AMovieWithoutASessionIsNamedAfterItself) {
    const fs::path movie = root() / "clip.mp4";
    writeFile(movie, "movie");
    probe.setFacts(movie, platform::FakeMovieAssetProbe::movie(movie, 10, 1280, 720, {2}));
    RecordingStudioModel& studio = openWith(movie);
    EXPECT_EQ(studio.exportTitle(), "clip");
    EXPECT_EQ(studio.exportFileName(), "clip.mov");
}

// --- The configuration -----------------------------------------------------------------------

TEST_F(StudioExportPartTest, MusicIsShiftedToThePartsStart) {
    RecordingBackgroundMusic music;
    music.url = "/music.m4a";
    music.settings.songStart = 2;
    music.settings.volume = 0.3;
    struct Case {
        std::optional<double> videoStart, videoEnd;
        double songStart, shiftedStart;
        std::optional<double> shiftedEnd;
    };
    const Case cases[] = {
        {5, std::nullopt, 9, 0, std::nullopt},
        {20, 30, 2, 8, 18},
        {std::nullopt, std::nullopt, 14, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        music.settings.videoStart = c.videoStart;
        music.settings.videoEnd = c.videoEnd;
        const auto shifted = RecordingStudioModel::exportMusic(music, 12);
        EXPECT_EQ(shifted.url, music.url);
        EXPECT_DOUBLE_EQ(shifted.settings.songStart, c.songStart);
        EXPECT_EQ(shifted.settings.videoStart, c.shiftedStart);
        EXPECT_EQ(shifted.settings.videoEnd, c.shiftedEnd);
        EXPECT_DOUBLE_EQ(shifted.settings.volume, 0.3);
    }
    EXPECT_EQ(RecordingStudioModel::exportMusic(music, 0).settings.songStart, 2);
}

TEST_F(StudioExportPartTest, APartGetsItsOwnCutListAndAnUnusableOneIsTheWholeEdit) {
    RecordingStudioModel& studio = openSeconds(60);
    const auto whole = studio.makeExportConfiguration(std::nullopt, std::nullopt);
    EXPECT_EQ(whole.clipTimeline, studio.clipTimeline());
    EXPECT_EQ(whole.exportSettings, studio.exportSettings());
    EXPECT_EQ(whole.audioReplacementStart, 0);
    for (const TimeRange unusable : {TimeRange{0, 60}, TimeRange{10, 10.3}}) {
        EXPECT_EQ(studio.makeExportConfiguration(std::nullopt, unusable).clipTimeline, studio.clipTimeline());
    }

    VideoCompressionSettings gif;
    gif.removeAudio = true;
    const auto part = studio.makeExportConfiguration(gif, TimeRange{12, 20});
    EXPECT_DOUBLE_EQ(part.clipTimeline.duration(), 8);
    ASSERT_EQ(part.clipTimeline.segments.size(), 1u);
    EXPECT_DOUBLE_EQ(part.clipTimeline.segments[0].sourceStart, 12);
    EXPECT_EQ(part.exportSettings, gif);
    EXPECT_TRUE(part.usesUniformPadding);
    EXPECT_EQ(part.fitContentAspect, 1920.0 / 1080.0);
}

TEST_F(StudioExportPartTest, ASoundtrackIsTheOnlySoundAndStartsWithThePart) {
    for (const bool soundtrack : {false, true}) {
        SCOPED_TRACE(soundtrack);
        const fs::path folder = makeSession({.seconds = 60}, soundtrack ? "with-soundtrack" : "without");
        for (const char* name : {"song.m4a", "voice.m4a"}) {
            writeFile(folder / name, "sound");
            probe.setFacts(folder / name, platform::FakeMovieAssetProbe::movie(folder / name, 90, 0, 0, {2}));
        }
        RecordingEditDocument document;
        document.style = StoredRecordingStudioStyle::fromStyle(RecordingStudioStyle{});
        document.backgroundMusic = RecordingMusicSettings{.fileName = "song.m4a", .songStart = 2, .videoStart = 5};
        document.soundEffects = RecordingSoundEffectsSettings{.clicks = true, .volume = 0.4};
        if (soundtrack) document.replacementAudioFileName = "voice.m4a";
        writeDocument(folder / "edit.json", document);
        recorder::PointerCaptureFile input;  // a click, so there are effects to render
        input.presses.push_back({.time = 2, .x = 0.5, .y = 0.5});
        writeFile(folder / "input.json", recorder::RecordingSession::encode(input).value());
        RecordingStudioModel& studio = openWith(folder);
        advance(0.3);  // the effects render
        ASSERT_TRUE(studio.soundEffectsFile());

        const auto config = studio.makeExportConfiguration(std::nullopt, TimeRange{12, 20});
        if (soundtrack) {
            EXPECT_EQ(config.audioReplacementURL, folder / "voice.m4a");
            EXPECT_EQ(config.audioReplacementStart, 12);
            EXPECT_FALSE(config.music);
            EXPECT_FALSE(config.soundEffects);
        } else {
            EXPECT_FALSE(config.audioReplacementURL);
            ASSERT_TRUE(config.music);
            EXPECT_EQ(config.music->settings.songStart, 9);
            EXPECT_EQ(config.music->settings.videoStart, 0);
            ASSERT_TRUE(config.soundEffects);
            EXPECT_EQ(config.soundEffects->url, studio.soundEffectsFile()->url);
            EXPECT_DOUBLE_EQ(config.soundEffects->volume, 0.4);
        }
        model.reset();
    }
}

TEST_F(StudioExportPartTest, ThePointerIsDrawnOnlyWhenSynthesizedAndShown) {
    recorder::CaptureManifest manifest;
    manifest.pointerSynthesized = true;
    manifest.pressEffectsBaked = false;
    recorder::PointerCaptureFile capture;
    capture.travel.push_back({.time = 1, .x = 100, .y = 100});
    capture.travel.push_back({.time = 5, .x = 400, .y = 300});
    const fs::path folder = makeSession({.seconds = 20, .manifest = manifest});
    writeFile(folder / "input.json", recorder::RecordingSession::encode(capture).value());
    RecordingStudioModel& studio = openWith(folder);

    auto config = studio.makeExportConfiguration(std::nullopt, std::nullopt);
    EXPECT_EQ(config.pointerTimeline, std::shared_ptr<const recorder::PointerTimeline>(&studio.pointerTimeline(), [](auto*) {}));
    EXPECT_TRUE(config.showsPressEffects);
    EXPECT_TRUE(studio.makeExportConfiguration(std::nullopt, TimeRange{2, 8}).pointerTimeline);

    RecordingStudioStyle style = studio.style();
    style.hidesCursor = true;
    studio.setStyle(style);
    EXPECT_FALSE(studio.makeExportConfiguration(std::nullopt, std::nullopt).pointerTimeline);
    EXPECT_FALSE(studio.makeExportConfiguration(std::nullopt, TimeRange{2, 8}).pointerTimeline);

    studio.setShowsClickEffects(false);
    EXPECT_FALSE(studio.makeExportConfiguration(std::nullopt, std::nullopt).showsPressEffects);
}

// A recording made at two pixels a point measures its pointer in its video's pixels: the cursor
// leans with the width in pixels, in the preview as in the exports.
TEST_F(StudioExportPartTest, ThePointerOfARecordingAtTwoPixelsAPointIsMeasuredInPixels) {
    recorder::CaptureManifest manifest;
    manifest.pointerSynthesized = true;
    manifest.pixelScale = 2;
    recorder::PointerCaptureFile capture;
    for (int k = 0; k <= 40; ++k) capture.travel.push_back({k / 10.0, 0.1 + k / 50.0, 0.5});
    const fs::path folder = makeSession({.seconds = 4, .manifest = manifest});
    writeFile(folder / "input.json", recorder::RecordingSession::encode(capture).value());
    RecordingStudioModel& studio = openWith(folder);
    const auto inPoints = recorder::PointerTimeline::make(studio.pointerCapture(), studio.sourceDuration(),
                                                          studio.videoSize() / 2, studio.style().cursorSmoothing,
                                                          std::nullopt, std::nullopt, &studio.clipTimeline());
    const auto inPixels = recorder::PointerTimeline::make(studio.pointerCapture(), studio.sourceDuration(),
                                                          studio.videoSize(), studio.style().cursorSmoothing,
                                                          std::nullopt, std::nullopt, &studio.clipTimeline());
    ASSERT_NE(inPoints.frame(1)->tiltDegrees, inPixels.frame(1)->tiltDegrees);
    EXPECT_DOUBLE_EQ(studio.pointerTimeline().frame(1)->tiltDegrees, inPixels.frame(1)->tiltDegrees);
    const auto part = studio.makeExportConfiguration(std::nullopt, TimeRange{0, 4}).pointerTimeline;
    ASSERT_TRUE(part);
    EXPECT_DOUBLE_EQ(part->frame(1)->tiltDegrees, inPixels.frame(1)->tiltDegrees);
}

TEST_F(StudioExportPartTest, APointerWithoutArtworkOfItsOwnIsDrawnAsTheArrowInEveryExport) {
    fallbackPointer = recorder::PointerArtwork{"pointer-default", foundation::Data{}, {0.1, 0.1}, {32, 32}};
    recorder::CaptureManifest manifest;
    manifest.pointerSynthesized = true;
    manifest.pixelScale = 2;
    recorder::PointerCaptureFile capture;  // its samples name no artwork it holds
    capture.travel.push_back({.time = 1, .x = 0.1, .y = 0.1, .artworkID = "gone"});
    capture.travel.push_back({.time = 9, .x = 0.6, .y = 0.5});
    const fs::path folder = makeSession({.seconds = 20, .manifest = manifest});
    writeFile(folder / "input.json", recorder::RecordingSession::encode(capture).value());
    RecordingStudioModel& studio = openWith(folder);

    const auto drawn = [](const recorder::PointerTimeline& pointer, double time) -> std::string {
        const auto frame = pointer.frame(time);
        const recorder::PointerArtwork* artwork = frame ? pointer.artwork(frame->artworkID) : nullptr;
        return artwork ? artwork->artworkID : "nothing";
    };
    EXPECT_EQ(drawn(studio.pointerTimeline(), 4), "pointer-default");
    const auto part = studio.makeExportConfiguration(std::nullopt, TimeRange{2, 8});
    ASSERT_TRUE(part.pointerTimeline);
    EXPECT_EQ(drawn(*part.pointerTimeline, 1), "pointer-default");
}

TEST_F(StudioExportPartTest, ACursorInTheMovieDrawsNoPointerOverlay) {
    RecordingStudioModel& studio = openSeconds(20);  // no manifest
    const auto config = studio.makeExportConfiguration(std::nullopt, TimeRange{2, 8});
    EXPECT_FALSE(config.pointerTimeline);
    EXPECT_FALSE(config.showsPressEffects);
}

TEST_F(StudioExportPartTest, TheCameraMovieComesAlongOnlyWhereTheCameraShows) {
    RecordingStudioModel& studio = openSeconds(20, {.camera = true});
    ASSERT_TRUE(studio.hasCameraVideo());
    RecordingStudioStyle style = studio.style();
    style.camera.isVisible = false;
    studio.setStyle(style);
    EXPECT_FALSE(studio.makeExportConfiguration(std::nullopt, std::nullopt).cameraURL);

    RecordingPieceLook look;
    look.camera = style.camera;
    look.camera->isVisible = true;
    studio.setPieceLooks({{studio.clipTimeline().segments.front().id, look}});
    EXPECT_EQ(studio.makeExportConfiguration(std::nullopt, std::nullopt).cameraURL,
              studio.sessionURL() / "camera.mov");
}

TEST_F(StudioExportPartTest, AFittedShapeHasNoReframingAndAFilledOneNoContentAspect) {
    RecordingStudioModel& studio = openSeconds(20);
    studio.setExportAspect(ExportAspectPreset::square);
    studio.setExportAspectMode(ExportAspectContentMode::fit);
    auto config = studio.makeExportConfiguration(std::nullopt, std::nullopt);
    EXPECT_FALSE(studio.makeReframeTrack());
    EXPECT_EQ(config.fitContentAspect, 1920.0 / 1080.0);
    EXPECT_FALSE(config.usesUniformPadding);
    EXPECT_FALSE(dynamic_cast<const render::ReframeViewport*>(config.viewport.get()));

    studio.setExportAspectMode(ExportAspectContentMode::fill);
    for (const auto& range : {std::optional<TimeRange>{}, std::optional(TimeRange{2, 8})}) {
        config = studio.makeExportConfiguration(std::nullopt, range);
        EXPECT_TRUE(dynamic_cast<const render::ReframeViewport*>(config.viewport.get()));
        EXPECT_FALSE(config.fitContentAspect);
    }
}

TEST_F(StudioExportPartTest, ThePreviewFramesWhatTheExportFrames) {
    const fs::path folder = makeSession({.seconds = 20});
    // The pointer crosses the picture from left to right over the twenty seconds.
    recorder::PointerCaptureFile input;
    for (int k = 0; k <= 600; ++k) input.travel.push_back({k / 30.0, 0.05 + 0.9 * k / 600.0, 0.3});
    writeFile(folder / "input.json", recorder::RecordingSession::encode(input).value());
    RecordingStudioModel& studio = openWith(folder);
    studio.addZoom(6);
    ASSERT_EQ(studio.zoomCues().size(), 1u);
    const auto agree = [&studio](const char* when) {
        SCOPED_TRACE(when);
        const auto exported = studio.makeExportConfiguration(std::nullopt, std::nullopt).viewport;
        const auto preview = studio.previewFrameViewport();
        ASSERT_TRUE(exported && preview);
        for (const double t : {0.0, 1.0, 2.5, 6.2, 7.9, 13.3, 19.0, 20.0, 25.0}) {
            SCOPED_TRACE(t);
            EXPECT_EQ(preview->frame(t), exported->frame(t));
            EXPECT_EQ(preview->zoomAmount(t), exported->zoomAmount(t));
            const zoom::ViewportFrame frame = exported->frame(t);
            EXPECT_EQ(studio.previewViewport(t), (PreviewViewport{frame.magnification, {frame.anchor.x, frame.anchor.y}}));
        }
    };

    // Filling a tall shape: the window follows the pointer across, in the preview as in the export.
    studio.setExportAspect(ExportAspectPreset::vertical9x16);
    ASSERT_TRUE(studio.previewReframe() && studio.previewReframe()->track);
    agree("vertical, zoomed");
    EXPECT_LT(studio.previewViewport(1).center.x, 0.35);
    EXPECT_GT(studio.previewViewport(19).center.x, 0.65);
    EXPECT_GT(studio.previewViewport(7).magnification, 1.2);

    studio.setZoomEnabled(false);
    agree("vertical, zooms off");
    EXPECT_DOUBLE_EQ(studio.previewViewport(7).magnification, 1);
    EXPECT_GT(studio.previewViewport(19).center.x, 0.65);

    // The recording's own shape: no reframing, the zoom camera alone.
    studio.setZoomEnabled(true);
    studio.setExportAspect(ExportAspectPreset::original);
    EXPECT_FALSE(studio.previewReframe());
    agree("original");
    EXPECT_DOUBLE_EQ(studio.previewViewport(1).center.x, 0.5);
}

TEST_F(StudioExportPartTest, ZoomsSwitchedOffGiveTheRecordingAtRest) {
    RecordingStudioModel& studio = openSeconds(20);
    studio.addZoom(3);
    ASSERT_FALSE(studio.zoomCues().empty());
    const double t = (studio.zoomCues()[0].start + studio.zoomCues()[0].end) / 2;
    EXPECT_GT(studio.makeExportConfiguration(std::nullopt, std::nullopt).viewport->frame(t).magnification, 1);
    studio.setZoomEnabled(false);
    for (const auto& range : {std::optional<TimeRange>{}, std::optional(TimeRange{1, 10})}) {
        const auto config = studio.makeExportConfiguration(std::nullopt, range);
        EXPECT_DOUBLE_EQ(config.viewport->frame(t - (range ? range->lower : 0)).magnification, 1);
    }
}

TEST_F(StudioExportPartTest, OnlyTheValueOneBypassesAStoredRender) {
    const fs::path folder = makeSession({.seconds = 20}, "Demo");
    RecordingStudioModel& studio = openWith(folder);
    EXPECT_FALSE(studio.reusableExportURL());
    const recorder::RecordingSession session(folder);
    writeFile(folder / "Demo.mov", "rendered");
    session.writeRenderStamp(studio.storedForm(studio.makeEditDocument()));
    ASSERT_EQ(studio.reusableExportURL(), folder / "Demo.mov");
    for (const char* value : {"true", "yes", "0", ""}) {
        ::setenv("KESTRELCAPTURE_EXPORT_BYPASS_CACHE", value, 1);
        EXPECT_EQ(studio.reusableExportURL(), folder / "Demo.mov") << value;
    }
    ::setenv("KESTRELCAPTURE_EXPORT_BYPASS_CACHE", "1", 1);
    EXPECT_FALSE(studio.reusableExportURL());
    ::unsetenv("KESTRELCAPTURE_EXPORT_BYPASS_CACHE");
    studio.setShowsKeystrokes(true);  // another edit: the render no longer shows it
    EXPECT_FALSE(studio.reusableExportURL());
}

}  // namespace
}  // namespace studio::testing
