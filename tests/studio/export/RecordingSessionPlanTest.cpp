// How a saved session's files become the frame renderer's configuration, on hand-made inputs.
#include <fstream>

#include <gtest/gtest.h>

#include "platform/fake/FakeImageAnalysis.h"
#include "platform/fake/FakeMovieAssetProbe.h"
#include "platform/fake/FakeMovieWriter.h"
#include "platform/linux/FfmpegAudioFileWriter.h"
#include "platform/linux/FfmpegCompositionReading.h"
#include "studio/export/RecordingSessionRenderer.h"

namespace studio {
namespace {

namespace fs = std::filesystem;
using namespace RecordingSessionRenderer;

class RecordingSessionPlanTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kc-sessionplan-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        fs::create_directories(m_folder / "tmp");
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    Services services() {
        RecordingStudioStyle look;
        look.padding = 0.1;
        look.camera.isVisible = true;
        return Services{m_probe, m_reading, m_writers, m_soundWriters, {}, look, std::nullopt, m_folder / "out",
                        m_folder / "tmp"};
    }
    Inputs inputs() const {
        Inputs in;
        in.folder = m_folder;
        in.duration = 4;
        in.renderSize = {1920, 1080};
        return in;
    }
    // Travel from the left to the right of the picture (in fractions of it) with two clicks.
    static recorder::PointerCaptureFile busyPointer() {
        recorder::PointerCaptureFile capture;
        for (int i = 0; i <= 40; ++i) capture.travel.push_back({i * 0.1, 0.05 + 0.02 * i, 0.5});
        using Phase = recorder::PointerPressEvent::PressPhase;
        capture.presses = {{1.0, 0.25, 0.5, 0, Phase::down}, {1.1, 0.25, 0.5, 0, Phase::up},
                           {2.5, 0.6, 0.5, 0, Phase::down}, {2.6, 0.6, 0.5, 0, Phase::up}};
        capture.keystrokes = {{2.0, {"command"}, "K"}};
        return capture;
    }
    static recorder::CaptureManifest synthesizedManifest() {
        recorder::CaptureManifest manifest;
        manifest.pixelWidth = 1920;
        manifest.pixelHeight = 1080;
        manifest.pointerSynthesized = true;
        manifest.pressEffectsBaked = false;
        return manifest;
    }
    std::vector<fs::path> temporaryFiles() const {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(m_folder / "tmp")) files.push_back(entry.path());
        return files;
    }

    fs::path m_folder;
    platform::FakeMovieAssetProbe m_probe;
    platform::FfmpegCompositionReading m_reading;
    platform::FakeMovieWriterFactory m_writers;
    platform::FfmpegAudioFileWriterFactory m_soundWriters;
};

TEST_F(RecordingSessionPlanTest, ANeverOpenedRecordingGetsZoomsFromItsStartingFileOrItsPointer) {
    Inputs in = inputs();
    in.pointerCapture = busyPointer();
    const Plan synthesized = makePlan(in, services());
    EXPECT_TRUE(synthesized.zoomsOn);
    EXPECT_FALSE(synthesized.zoomCues.empty());
    EXPECT_EQ(synthesized.configuration.style.padding, 0.1);  // the look for new recordings
    EXPECT_FALSE(synthesized.configuration.style.camera.isVisible);  // no "camera.mov"
    EXPECT_FALSE(synthesized.configuration.cameraURL);

    zoom::ZoomCue only;
    only.start = 1;
    only.end = 2;
    in.startingZooms = std::vector{only};
    const Plan starting = makePlan(in, services());
    ASSERT_EQ(starting.zoomCues.size(), 1u);
    EXPECT_EQ(starting.zoomCues.front().start, 1);

    in.pointerCapture.reset();
    in.startingZooms.reset();
    const Plan still = makePlan(in, services());
    EXPECT_TRUE(still.zoomCues.empty());
    EXPECT_FALSE(still.hasPointerTimeline);
    EXPECT_FALSE(still.configuration.keystrokeTimeline);
}

TEST_F(RecordingSessionPlanTest, ADocumentWithZoomsOffRendersTheStillViewportAndNoWhooshes) {
    Inputs in = inputs();
    in.pointerCapture = busyPointer();
    RecordingEditDocument document;
    document.zoomEnabled = false;
    zoom::ZoomCue cue;
    cue.start = 0.5;
    cue.end = 3;
    cue.zoom = 2;
    document.zoomCues = {cue.kept()};
    document.soundEffects = RecordingSoundEffectsSettings{false, RecordingClickSound::crisp, false, true, 0.6};
    document.clips = std::vector<RecordingClipSegment>{};
    document.trimStart = 1;
    document.trimEnd = 3;
    in.document = document;
    const Plan plan = makePlan(in, services());
    EXPECT_FALSE(plan.zoomsOn);
    EXPECT_EQ(plan.configuration.viewport->frame(1.5), (zoom::ViewportFrame{1, {0.5, 0.5}}));
    EXPECT_FALSE(plan.soundEffectsFile);  // zooms off: no zoom sounds, and nothing else is on
    EXPECT_TRUE(temporaryFiles().empty());
    // An empty clip list falls back to the trims.
    EXPECT_NEAR(plan.configuration.clipTimeline.duration(), 2, 1e-9);
}

TEST_F(RecordingSessionPlanTest, PressEffectsFollowTheManifestThenTheDocument) {
    struct Case {
        const char* name;
        std::optional<bool> baked;
        std::optional<bool> enabled;
        std::optional<bool> documentSays;
        bool synthesized;
        bool expected;
    };
    const Case cases[] = {
        {"baked absent", std::nullopt, true, true, true, false},
        {"baked", true, true, true, true, false},
        {"not baked, nothing said", false, std::nullopt, std::nullopt, true, true},
        {"not baked, recorder off", false, false, std::nullopt, true, false},
        {"not baked, document on", false, false, true, true, true},
        {"not baked, document off", false, true, false, true, false},
        {"pointer in the movie", false, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Inputs in = inputs();
        in.pointerCapture = busyPointer();
        in.manifest = synthesizedManifest();
        in.manifest->pointerSynthesized = c.synthesized;
        in.manifest->pressEffectsBaked = c.baked;
        in.manifest->pressEffectsEnabled = c.enabled;
        RecordingEditDocument document;
        document.showsClickEffects = c.documentSays;
        in.document = document;
        EXPECT_EQ(makePlan(in, services()).configuration.showsPressEffects, c.expected);
    }
}

TEST_F(RecordingSessionPlanTest, AnUnsynthesizedPointerIsNotDrawnButStillAimsTheFraming) {
    Inputs in = inputs();
    in.pointerCapture = busyPointer();
    RecordingEditDocument document;
    document.zoomEnabled = false;
    document.exportAspect = "vertical9x16";
    document.showsKeystrokes = true;
    in.document = document;
    const Plan plan = makePlan(in, services());
    EXPECT_TRUE(plan.hasPointerTimeline);
    EXPECT_FALSE(plan.configuration.pointerTimeline);
    ASSERT_TRUE(plan.reframe);
    EXPECT_GT(plan.reframe->frame(4).anchor.x, plan.reframe->frame(0).anchor.x + 0.2);  // follows left to right
    EXPECT_EQ(plan.configuration.viewport->frame(4), plan.reframe->frame(4));
    EXPECT_FALSE(plan.configuration.fitContentAspect);
    EXPECT_EQ(plan.configuration.canvasSize, QSizeF(608, 1080));
    EXPECT_FALSE(plan.configuration.usesUniformPadding);
    EXPECT_TRUE(plan.configuration.keystrokeTimeline);  // one keystroke was recorded

    in.manifest = synthesizedManifest();
    EXPECT_TRUE(makePlan(in, services()).configuration.pointerTimeline);
}

// A recording made at two pixels a point measures its pointer in its video's pixels, as the
// Studio does.
TEST_F(RecordingSessionPlanTest, ThePointerIsMeasuredInTheVideosPixels) {
    Inputs in = inputs();
    in.pointerCapture = busyPointer();
    in.manifest = synthesizedManifest();
    in.manifest->pixelScale = 2;
    const Plan plan = makePlan(in, services());
    ASSERT_TRUE(plan.configuration.pointerTimeline);
    const QSizeF pixels = in.renderSize;
    const auto sanitized = recorder::PointerStream::make(busyPointer(), pixels.width(), pixels.height()).sanitizedCapture;
    const RecordingClipTimeline clips = RecordingClipTimeline::wholeSource(4);
    const auto inPixels = recorder::PointerTimeline::make(sanitized, 4, pixels, services().newRecordingStyle.cursorSmoothing,
                                                          std::nullopt, std::nullopt, &clips);
    const auto inPoints = recorder::PointerTimeline::make(sanitized, 4, pixels / 2,
                                                          services().newRecordingStyle.cursorSmoothing, std::nullopt,
                                                          std::nullopt, &clips);
    ASSERT_NE(inPixels.frame(2)->tiltDegrees, inPoints.frame(2)->tiltDegrees);
    EXPECT_DOUBLE_EQ(plan.configuration.pointerTimeline->frame(2)->tiltDegrees, inPixels.frame(2)->tiltDegrees);
}

// Events a damaged "input.json" times far outside the movie frame nothing: the plan is the one of
// the events inside it, and the camera path is the movie's length rather than the stray time's.
TEST_F(RecordingSessionPlanTest, PointerEventsTimedOutsideTheMovieAreLeftOut) {
    Inputs in = inputs();
    in.manifest = synthesizedManifest();
    in.pointerCapture = busyPointer();
    const Plan inside = makePlan(in, services());
    using Phase = recorder::PointerPressEvent::PressPhase;
    in.pointerCapture->travel.push_back({1e8, 0.9, 0.9});
    in.pointerCapture->travel.insert(in.pointerCapture->travel.begin(), {-1e8, 0.1, 0.1});
    in.pointerCapture->presses.push_back({1e8, 0.9, 0.9, 0, Phase::down});
    in.pointerCapture->keystrokes.push_back({1e8, {}, "K"});
    const Plan plan = makePlan(in, services());
    EXPECT_EQ(plan.zoomCues.size(), inside.zoomCues.size());
    EXPECT_EQ(*plan.zoomViewport, *inside.zoomViewport);
    ASSERT_TRUE(plan.configuration.pointerTimeline);
    EXPECT_EQ(plan.configuration.pointerTimeline->frame(4), inside.configuration.pointerTimeline->frame(4));
}

TEST_F(RecordingSessionPlanTest, FitKeepsTheWholeRecordingInTheShape) {
    Inputs in = inputs();
    RecordingEditDocument document;
    document.exportAspect = "square";
    document.exportAspectMode = "fit";
    in.document = document;
    const Plan fit = makePlan(in, services());
    EXPECT_FALSE(fit.reframe);
    ASSERT_TRUE(fit.configuration.fitContentAspect);
    EXPECT_DOUBLE_EQ(*fit.configuration.fitContentAspect, 1920.0 / 1080);
    EXPECT_EQ(fit.configuration.canvasSize, QSizeF(1080, 1080));

    document.exportAspect = "cinema";  // an unknown shape is the recording's own
    in.document = document;
    const Plan original = makePlan(in, services());
    EXPECT_FALSE(original.reframe);
    EXPECT_TRUE(original.configuration.usesUniformPadding);
    EXPECT_TRUE(original.configuration.fitContentAspect);
}

TEST_F(RecordingSessionPlanTest, StoredCropsAreCutToThePicture) {
    struct Case {
        UnitRect stored;
        QRectF expected;
    };
    const Case cases[] = {
        {{0.2, 0.2, 0, 0.5}, {0, 0, 1, 1}},
        {{0.5, -0.5, 1, 1}, {0.5, 0, 0.5, 0.5}},
        {{0.1, 0.2, 0.5, 0.6}, {0.1, 0.2, 0.5, 0.6}},
    };
    for (const Case& c : cases) {
        Inputs in = inputs();
        RecordingEditDocument document;
        document.videoCropRect = c.stored;
        in.document = document;
        const QRectF crop = makePlan(in, services()).configuration.videoCropRect;
        EXPECT_NEAR(crop.x(), c.expected.x(), 1e-12);
        EXPECT_NEAR(crop.y(), c.expected.y(), 1e-12);
        EXPECT_NEAR(crop.width(), c.expected.width(), 1e-12);
        EXPECT_NEAR(crop.height(), c.expected.height(), 1e-12);
    }
}

TEST_F(RecordingSessionPlanTest, SoundFilesCountOnlyAsPlainNamesInTheSessionFolder) {
    std::ofstream(m_folder / "voice.m4a") << "x";
    const fs::path outside = m_folder.parent_path() / (m_folder.filename().string() + "-outside.m4a");
    std::ofstream(outside) << "x";
    struct Case {
        std::string name;
        bool kept;
    };
    const Case cases[] = {
        {"voice.m4a", true},
        {"missing.m4a", false},
        {"../" + outside.filename().string(), false},
        {outside.string(), false},
        {"tmp", false},  // a folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Inputs in = inputs();
        in.pointerCapture = busyPointer();
        RecordingEditDocument document;
        document.replacementAudioFileName = c.name;
        RecordingMusicSettings music;
        music.fileName = c.name;
        document.backgroundMusic = music;
        document.soundEffects = RecordingSoundEffectsSettings{true, RecordingClickSound::crisp, false, false, 0.4};
        in.document = document;
        const Plan plan = makePlan(in, services());
        EXPECT_EQ(plan.configuration.audioReplacementURL.has_value(), c.kept);
        EXPECT_EQ(plan.configuration.music.has_value(), c.kept);
        // A replacement track on disk leaves the effects out entirely.
        EXPECT_EQ(plan.soundEffectsFile.has_value(), !c.kept);
        if (plan.soundEffectsFile) {
            EXPECT_EQ(plan.soundEffectsFile->parent_path(), m_folder / "tmp");
            EXPECT_TRUE(plan.soundEffectsFile->filename().string().starts_with("sound-effects-"));
            EXPECT_EQ(plan.configuration.soundEffects->volume, 0.4);
            fs::remove(*plan.soundEffectsFile);
        }
    }
    fs::remove(outside);
}

TEST_F(RecordingSessionPlanTest, ClicksWithoutPressesMakeNoSoundFile) {
    Inputs in = inputs();
    recorder::PointerCaptureFile capture = busyPointer();
    capture.presses.clear();
    in.pointerCapture = capture;
    RecordingEditDocument document;
    document.soundEffects = RecordingSoundEffectsSettings{true, RecordingClickSound::crisp, false, false, 0.6};
    in.document = document;
    EXPECT_FALSE(makePlan(in, services()).soundEffectsFile);
    document.soundEffects = RecordingSoundEffectsSettings{};
    in.document = document;
    EXPECT_FALSE(makePlan(in, services()).soundEffectsFile);
    EXPECT_TRUE(temporaryFiles().empty());
}

TEST_F(RecordingSessionPlanTest, TheRenderSizeComesFromTheManifestOrThePictureAsShown) {
    platform::MovieAssetFacts rotated;
    rotated.asset.tracks = {platform::MovieAssetTrack{}};
    rotated.asset.tracks.front().kind = platform::MovieTrackKind::video;
    rotated.naturalWidth = 1080;  // a quarter-turned 1920 × 1080 picture, as shown
    rotated.naturalHeight = 1920;
    recorder::CaptureManifest manifest;
    EXPECT_EQ(renderSize(rotated, manifest), QSizeF(1080, 1920));
    manifest.pixelWidth = 1280;
    manifest.pixelHeight = 720;
    EXPECT_EQ(renderSize(rotated, manifest), QSizeF(1280, 720));
    // A movie that lost the manifest's odd last column and row, recorded before the picture's
    // sides were made even, renders at its own size; another size is the manifest's.
    platform::MovieAssetFacts cut = rotated;
    cut.naturalWidth = 300;
    cut.naturalHeight = 412;
    manifest.pixelWidth = 301;
    manifest.pixelHeight = 413;
    EXPECT_EQ(renderSize(cut, manifest), QSizeF(300, 412));
    manifest.pixelWidth = 300;
    EXPECT_EQ(renderSize(cut, manifest), QSizeF(300, 412));
    manifest.pixelWidth = 302;
    EXPECT_EQ(renderSize(cut, manifest), QSizeF(302, 413));
    const auto none = renderSize(platform::MovieAssetFacts{}, std::nullopt);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().description, "The recording has no video track.");
}

}  // namespace
}  // namespace studio

namespace studio {
namespace {

TEST_F(RecordingSessionPlanTest, TheCameraIsCutOutOnlyWithACameraAndAPersonSegmentation) {
    platform::FakeImageAnalysis analysis;
    Inputs in = inputs();
    Services withAnalysis = services();
    withAnalysis.imageAnalysis = &analysis;
    EXPECT_FALSE(makePlan(in, withAnalysis).configuration.cameraCutout);  // no camera movie
    in.hasCamera = true;
    EXPECT_FALSE(makePlan(in, services()).configuration.cameraCutout);  // plain bubbles

    const auto cutout = makePlan(in, withAnalysis).configuration.cameraCutout;
    ASSERT_TRUE(cutout);
    QImage camera(320, 180, QImage::Format_RGB32);
    camera.fill(Qt::darkCyan);
    const auto person = cutout->personCutout(camera);
    ASSERT_TRUE(person);
    EXPECT_EQ(person->size(), camera.size());
    EXPECT_EQ(qAlpha(person->pixel(4, 4)), 0);        // the background is clear
    EXPECT_EQ(qAlpha(person->pixel(160, 170)), 255);  // the person stands in the middle
    EXPECT_EQ(analysis.lastQuality(), platform::PersonSegmentationQuality::accurate);  // an export
    ASSERT_TRUE(cutout->backgroundBlurImage(camera, 0.018));
    EXPECT_EQ(analysis.lastQuality(), platform::PersonSegmentationQuality::balanced);
}

}  // namespace
}  // namespace studio
