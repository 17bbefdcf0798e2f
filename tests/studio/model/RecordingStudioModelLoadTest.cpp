// Opening recordings: which edits win, fresh recordings, a movie opened directly, the errors,
// files a document names, and tear-down while the movie is still being read.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "StudioModelHarness.h"
#include "platform/linux/FfmpegMovieAssetProbe.h"
#include "recorder/PointerCaptureFile.h"
#include "studio/model/StudioDefaults.h"
#include "studio/render/StudioAnnotation.h"
#include "studio/zoom/ZoomCue.h"
#include "ui/ReadoutTexts.h"

namespace studio::testing {
namespace {

class StudioLoadTest : public StudioModelTest {
protected:
    static RecordingEditDocument documentWithPadding(double padding) {
        RecordingStudioStyle style;
        style.padding = padding;
        RecordingEditDocument document;
        document.formatVersion = 5;
        document.style = StoredRecordingStudioStyle::fromStyle(style);
        return document;
    }

    static std::vector<std::string> filesIn(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        std::ranges::sort(names);
        return names;
    }
};

TEST_F(StudioLoadTest, TheDraftWinsOverTheSavedEditsWhateverTheirAge) {
    const fs::path session = makeSession();
    writeDocument(session / "edit.draft.json", documentWithPadding(0.1));
    writeDocument(session / "edit.json", documentWithPadding(0.2));  // written later
    RecordingStudioModel& studio = openLoaded(session);
    EXPECT_DOUBLE_EQ(studio.style().padding, 0.1);
    EXPECT_TRUE(studio.hasUnsavedChanges());
    ASSERT_TRUE(studio.lastSavedDocument());
    EXPECT_DOUBLE_EQ(studio.lastSavedDocument()->style.padding, 0.2);
    EXPECT_FALSE(studio.editUndoManager().canUndo());
}

TEST_F(StudioLoadTest, AnUnreadableDraftFallsBackToTheSavedEdits) {
    const fs::path session = makeSession();
    writeFile(session / "edit.draft.json", "[]");
    writeDocument(session / "edit.json", documentWithPadding(0.2));
    RecordingStudioModel& studio = openLoaded(session);
    EXPECT_DOUBLE_EQ(studio.style().padding, 0.2);
    EXPECT_FALSE(studio.hasUnsavedChanges());
    EXPECT_EQ(studio.lastSavedDocument(), studio.makeEditDocument());
}

// Damaged saved edits open as no saved edits, as before; but a copy is kept before a save can
// replace them, the user is told where it is, and each damaged content is kept once.
TEST_F(StudioLoadTest, DamagedSavedEditsAreCopiedAsideAndTheUserIsToldWhere) {
    const fs::path session = makeSession();
    const std::string damaged = R"({"formatVersion":5,"style":{"padding":)";
    writeFile(session / "edit.json", damaged);
    RecordingStudioModel& studio = openLoaded(session);
    EXPECT_FALSE(studio.lastSavedDocument());
    EXPECT_EQ(readFile(session / "edit-unreadable.json"), damaged);
    ASSERT_EQ(notices.size(), 1u);
    // The notice has room for the copy's name, not for the whole path to it.
    EXPECT_EQ(notices[0], "Your saved edits couldn't be read|The recording opened without them. A copy of them is kept in "
                          "its folder as “edit-unreadable.json”.");

    studio.setShowsKeystrokes(true);
    ASSERT_TRUE(studio.save());
    EXPECT_TRUE(studio.lastSavedDocument());
    EXPECT_EQ(readFile(session / "edit-unreadable.json"), damaged);

    // The same damage again names the same copy; another damage gets a copy of its own.
    for (const std::string& content : {damaged, std::string("[]")}) {
        writeFile(session / "edit.json", content);
        notices.clear();
        model.reset();
        openLoaded(session);
        ASSERT_EQ(notices.size(), 1u);
    }
    EXPECT_NE(notices[0].find("edit-unreadable-2.json"), std::string::npos) << notices[0];
    EXPECT_EQ(readFile(session / "edit-unreadable-2.json"), "[]");
    const auto names = filesIn(session);
    EXPECT_EQ(std::ranges::count_if(names, [](const std::string& n) { return n.starts_with("edit-unreadable"); }), 2)
        << ::testing::PrintToString(names);
}

// With a readable draft beside the damaged saved edits, the draft's edits open, and the notice
// says so rather than that the recording opened without edits.
TEST_F(StudioLoadTest, DamagedSavedEditsBesideADraftSayTheDraftOpened) {
    const fs::path session = makeSession();
    writeFile(session / "edit.json", "[]");
    writeDocument(session / "edit.draft.json", documentWithPadding(0.1));
    RecordingStudioModel& studio = openLoaded(session);
    EXPECT_DOUBLE_EQ(studio.style().padding, 0.1);
    EXPECT_FALSE(studio.lastSavedDocument());
    EXPECT_TRUE(studio.hasUnsavedChanges());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], "Your saved edits couldn't be read|The recording opened with your unsaved edits instead. A "
                          "copy of the saved ones is kept in its folder as “edit-unreadable.json”.");

    // Saved edits read in part: the draft, whole, opens, and the saved ones are kept as they were.
    foundation::json::Value partly = foundation::json::parse(encodeEditDocument(documentWithPadding(0.2)).value()).value();
    partly["zoomEnabled"] = "yes";
    writeFile(session / "edit.json", foundation::json::serialize(partly, foundation::json::Coding::Session).value());
    notices.clear();
    model.reset();
    RecordingStudioModel& again = openLoaded(session);
    EXPECT_DOUBLE_EQ(again.style().padding, 0.1);
    ASSERT_TRUE(again.lastSavedDocument());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], "Some of your saved edits couldn't be read|Your unsaved edits opened. A copy of the saved ones "
                          "is kept in its folder as “edit-unreadable-2.json”.");
}

// One value that can't be read costs that value, or the one item holding it, and the rest of the
// saved edits opens: the notice names what was lost, and the file as it was is kept aside before a
// save replaces it.
TEST_F(StudioLoadTest, SavedEditsWithAValueOfTheWrongTypeOpenWithTheRest) {
    RecordingEditDocument document = documentWithPadding(0.1);
    document.clips = std::vector{RecordingClipSegment::make(0, 4, 1.5), RecordingClipSegment::make(5, 9, 1)};
    zoom::ZoomCue zoom;
    zoom.start = 1;
    zoom.end = 3;
    document.zoomCues = {zoom.kept(), zoom.kept()};
    render::StudioAnnotation mark;
    mark.start = 1;
    mark.end = 2;
    mark.text = "Look";
    document.annotations = std::vector{StudioAnnotation{foundation::json::Coder<render::StudioAnnotation>::encode(mark, foundation::json::Coding::Session)}};
    document.cameraScenes = std::vector{RecordingCameraScene{.start = 1, .end = 2}};
    document.subtitleCues = std::vector{RecordingSubtitleCue{.start = 1, .end = 2, .text = "Hello"}};
    document.showsKeystrokes = true;

    struct Case {
        const char* name;
        std::function<void(foundation::json::Value&)> damage;
        std::string lost;
        std::function<void(const RecordingStudioModel&)> check;
    };
    const Case cases[] = {
        {"a clip speed as text", [](auto& tree) { tree["clips"][0]["speed"] = "2"; }, "“clips[0].speed”",
         [](const RecordingStudioModel& studio) {
             EXPECT_DOUBLE_EQ(studio.clipTimeline().segments[0].speed, 1);
             EXPECT_DOUBLE_EQ(studio.style().padding, 0.1);
         }},
        {"a look of the wrong shape", [](auto& tree) { tree["style"]["padding"] = "wide"; }, "“style”",
         [](const RecordingStudioModel& studio) { EXPECT_DOUBLE_EQ(studio.style().padding, 0); }},
        {"zooms that can't be read, and a mark that can't be drawn but is kept",
         [](auto& tree) {
             tree["zoomCues"][1]["start"] = "soon";
             tree["zoomCues"][0]["zoom"] = "big";
             tree["annotations"].push_back(foundation::json::Value{{"kind", "sparkle"}, {"start", 1}, {"end", 2}});
         },
         "“zoomCues[0].zoom” and “zoomCues[1]”",
         [](const RecordingStudioModel& studio) {
             ASSERT_EQ(studio.zoomCues().size(), 1u);
             EXPECT_DOUBLE_EQ(studio.zoomCues()[0].zoom, 2);
             EXPECT_EQ(render::decodeAnnotations(studio.annotations()).size(), 1u);
             EXPECT_EQ(studio.annotations().size(), 2u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path session = makeSession({}, std::string("2025-03-05-14-07-0") + std::to_string(&c - cases));
        foundation::json::Value tree = foundation::json::parse(encodeEditDocument(document).value()).value();
        c.damage(tree);
        const std::string damaged = foundation::json::serialize(tree, foundation::json::Coding::Session).value();
        writeFile(session / "edit.json", damaged);
        notices.clear();
        model.reset();
        RecordingStudioModel& studio = openLoaded(session);
        ASSERT_EQ(studio.clipTimeline().segments.size(), 2u);
        EXPECT_DOUBLE_EQ(studio.clipTimeline().segments[1].sourceStart, 5);
        EXPECT_FALSE(studio.zoomCues().empty());
        EXPECT_FALSE(render::decodeAnnotations(studio.annotations()).empty());
        EXPECT_EQ(studio.cameraScenes().size(), 1u);
        EXPECT_EQ(studio.subtitleCues().size(), 1u);
        EXPECT_TRUE(studio.showsKeystrokes());
        c.check(studio);
        EXPECT_TRUE(studio.lastSavedDocument());
        EXPECT_FALSE(studio.hasUnsavedChanges());
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0], "Some of your saved edits couldn't be read|A copy of them is kept in its folder as "
                              "“edit-unreadable.json”. Left out: " + c.lost + ".");
        EXPECT_EQ(readFile(session / "edit-unreadable.json"), damaged);

        // Saved again, the edits read whole, and the copy stays.
        ASSERT_TRUE(studio.save());
        notices.clear();
        model.reset();
        openLoaded(session);
        EXPECT_TRUE(notices.empty()) << notices.front();
        EXPECT_EQ(readFile(session / "edit-unreadable.json"), damaged);
    }
}

TEST_F(StudioLoadTest, EmptyClipsFallBackToTheTrims) {
    const fs::path session = makeSession();
    RecordingEditDocument document = documentWithPadding(0.1);
    document.clips = std::vector<RecordingClipSegment>{};
    document.trimStart = 2;
    document.trimEnd = 7;
    writeDocument(session / "edit.json", document);
    RecordingStudioModel& studio = openLoaded(session);
    ASSERT_EQ(studio.clipTimeline().segments.size(), 1u);
    EXPECT_DOUBLE_EQ(studio.clipTimeline().segments[0].sourceStart, 2);
    EXPECT_DOUBLE_EQ(studio.clipTimeline().segments[0].sourceEnd, 7);
    EXPECT_DOUBLE_EQ(studio.duration(), 5);
    EXPECT_EQ(studio.selectedClipID(), studio.clipTimeline().segments[0].id);
}

TEST_F(StudioLoadTest, AFreshRecordingTakesItsStartingZooms) {
    const fs::path session = makeSession();
    zoom::ZoomCue cue;
    cue.start = 1;
    cue.end = 3;
    cue.style = zoom::ZoomStyle::snappy;
    writeFile(session / "starting-zooms.json", foundation::json::encode(std::vector{cue}, foundation::json::Coding::Session).value());
    RecordingStudioModel& studio = openLoaded(session);
    ASSERT_EQ(studio.zoomCues().size(), 1u);
    EXPECT_EQ(studio.zoomCues()[0].style, zoom::ZoomStyle::snappy);
    EXPECT_FALSE(studio.hasUnsavedChanges());
    EXPECT_TRUE(studio.pristineDocument());
    EXPECT_FALSE(fs::exists(session / "edit.draft.json"));
    EXPECT_TRUE(recorder::RecordingSession(session).projectMetadata().lastOpenedAt);
}

TEST_F(StudioLoadTest, WithoutStartingZoomsTheClicksMakeZoomsInTheRememberedLook) {
    const fs::path session = makeSession();
    recorder::PointerCaptureFile pointer;
    pointer.presses = {{5.0, 0.5, 0.5, 0, recorder::PointerPressEvent::PressPhase::down, std::nullopt},
                       {5.1, 0.5, 0.5, 0, recorder::PointerPressEvent::PressPhase::up, std::nullopt}};
    writeFile(session / "input.json", recorder::RecordingSession::encode(pointer).value());
    defaults().set(kNewZoomLookKey, foundation::json::Value{{"zoom", 2.5}, {"style", "drift"}, {"angle", "nowhere"}});
    RecordingStudioModel& studio = openLoaded(session);
    ASSERT_FALSE(studio.zoomCues().empty());
    EXPECT_EQ(studio.zoomCues()[0].style, zoom::ZoomStyle::drift);
    EXPECT_EQ(studio.zoomCues()[0].angle, zoom::TiltPreset::flat);
    EXPECT_EQ(studio.recordedPressTimes(), std::vector<double>{5.0});
}

// Pointer and key events a damaged "input.json" times outside the movie are left out when the
// recording opens: the camera path over the pointer spans the movie, not the stray time.
TEST_F(StudioLoadTest, EventsTimedOutsideTheMovieAreLeftOutWhenItOpens) {
    const fs::path session = makeSession();  // 10 s
    using Phase = recorder::PointerPressEvent::PressPhase;
    recorder::PointerCaptureFile pointer;
    pointer.travel = {{-1e8, 0.1, 0.1}, {1.0, 0.2, 0.2}, {2.0, 0.4, 0.4}, {1e8, 0.9, 0.9}};
    pointer.presses = {{3.0, 0.4, 0.4, 0, Phase::down}, {3.1, 0.4, 0.4, 0, Phase::up}, {1e8, 0.9, 0.9, 0, Phase::down}};
    pointer.keystrokes = {{2.5, {}, "K"}, {1e8, {}, "L"}};
    writeFile(session / "input.json", recorder::RecordingSession::encode(pointer).value());
    RecordingStudioModel& studio = openLoaded(session);
    std::vector<double> times;
    for (const auto& sample : studio.pointerCapture().travel) times.push_back(sample.time);
    EXPECT_EQ(times, (std::vector<double>{1.0, 2.0}));
    EXPECT_EQ(studio.pointerCapture().presses.size(), 2u);
    ASSERT_EQ(studio.pointerCapture().keystrokes.size(), 1u);
    EXPECT_EQ(studio.pointerCapture().keystrokes[0].key, "K");
    EXPECT_EQ(studio.recordedPressTimes(), std::vector<double>{3.0});
    EXPECT_EQ(studio.viewportTimeline().frames().size(), 10u * 120 + 1);
}

// A window 301 x 413 recorded before the picture's sides were made even: the movie lost its
// last column and row, the manifest and the pointer kept the window's size. It opens at the
// movie's size, and the pointer lands on the pixels it was over.
TEST_F(StudioLoadTest, ARecordingWhoseMovieLostAnOddEdgeOpensAsItsMovie) {
    recorder::CaptureManifest manifest;
    manifest.duration = 10;
    manifest.pixelWidth = 301;
    manifest.pixelHeight = 413;
    manifest.pointerSynthesized = true;
    const fs::path session = makeSession({.width = 300, .height = 412, .manifest = manifest});
    recorder::PointerCaptureFile pointer;
    using Phase = recorder::PointerPressEvent::PressPhase;
    pointer.presses = {{5.0, 150.5 / 301, 206.5 / 413, 0, Phase::down, std::nullopt},
                       {5.1, 150.5 / 301, 206.5 / 413, 0, Phase::up, std::nullopt}};
    writeFile(session / "input.json", recorder::RecordingSession::encode(pointer).value());
    RecordingStudioModel& studio = openLoaded(session);
    EXPECT_EQ(studio.videoSize(), QSizeF(300, 412));
    ASSERT_FALSE(studio.pointerCapture().presses.empty());
    const auto& press = studio.pointerCapture().presses.front();
    EXPECT_NEAR(press.x * 300, 150.5, 1e-6);
    EXPECT_NEAR(press.y * 412, 206.5, 1e-6);
}

TEST_F(StudioLoadTest, AMovieOpenedDirectlyGetsThePlainLookAndWritesNothing) {
    const fs::path movie = root() / "clip.mp4";
    writeFile(movie, "movie");
    probe.setFacts(movie, platform::FakeMovieAssetProbe::movie(movie, 6, 1280, 720, {2}));
    const std::vector<std::string> before = filesIn(root());
    RecordingStudioModel& studio = openLoaded(movie);
    EXPECT_FALSE(studio.session());
    EXPECT_EQ(studio.title(), "clip");
    EXPECT_FALSE(studio.canRename());
    EXPECT_FALSE(studio.zoomEnabled());
    EXPECT_TRUE(studio.zoomCues().empty());
    EXPECT_DOUBLE_EQ(studio.style().padding, 0);
    EXPECT_FALSE(studio.style().camera.isVisible);
    EXPECT_EQ(studio.clipTimeline().segments.size(), 1u);
    EXPECT_FALSE(studio.pristineDocument());
    EXPECT_EQ(studio.videoSize(), QSizeF(1280, 720));
    studio.setShowsKeystrokes(true);
    advance(1);
    studio.tearDown();
    EXPECT_EQ(filesIn(root()), before);
}

TEST_F(StudioLoadTest, AMovieThatCannotBeReadReportsTheOpenError) {
    const fs::path session = makeSession();
    probe.setFacts(session / "screen.mov", std::unexpected(platform::MovieError::Unreadable));
    RecordingStudioModel& studio = open(session);
    studio.load();
    settle();
    EXPECT_FALSE(studio.isLoaded());
    EXPECT_FALSE(studio.isLoading());
    EXPECT_EQ(studio.loadError(),
              "Could not open the recording: " + std::string(platform::describe(platform::MovieError::Unreadable)));
    EXPECT_FALSE(registry.hasLoadedModel(session));
}

TEST_F(StudioLoadTest, TearDownWhileTheMovieIsReadEndsTheLoadQuietly) {
    const fs::path session = makeSession();
    RecordingStudioModel& studio = open(session);
    studio.load();
    EXPECT_TRUE(studio.isLoading());
    studio.tearDown();
    settle();
    EXPECT_FALSE(studio.isLoading());
    EXPECT_FALSE(studio.isLoaded());
    EXPECT_FALSE(studio.loadError());
    EXPECT_FALSE(registry.hasLoadedModel(session));
    studio.load();  // a torn-down model starts nothing
    EXPECT_FALSE(studio.isLoading());
}

// A document can only name files inside its session folder.
TEST_F(StudioLoadTest, ADocumentsReplacementAudioMustBeAPlainFileName) {
    const struct {
        const char* name;
        bool loads;
    } cases[] = {{"voice.m4a", true}, {"../voice.m4a", false}, {"..", false}, {"sub/voice.m4a", false}};
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path session = makeSession({}, "2025-03-05-14-07-1" + std::to_string(index++));
        for (const fs::path& file : {session / "voice.m4a", session.parent_path() / "voice.m4a", session / "sub/voice.m4a"}) {
            writeFile(file, "sound");
            probe.setFacts(file, platform::FakeMovieAssetProbe::movie(file, 4, 0, 0, {1}));
        }
        RecordingEditDocument document = documentWithPadding(0.1);
        document.replacementAudioFileName = c.name;
        writeDocument(session / "edit.json", document);
        RecordingStudioModel& studio = openLoaded(session);
        EXPECT_EQ(studio.replacementAudio().has_value(), c.loads);
    }
}

TEST_F(StudioLoadTest, MonoAndStereoTracksOfARealMovieAndACameraWithoutManifest) {
    const fs::path session = root() / "2025-03-05-14-07-09.zephyrsnaprec";
    fs::create_directories(session);
    const std::string command =
        "ffmpeg -nostdin -y -v error -f lavfi -i testsrc=size=320x240:rate=30:duration=2 "
        "-f lavfi -i sine=frequency=440:duration=2 -f lavfi -i \"sine=frequency=220:duration=2,aformat=channel_layouts=stereo\" "
        "-map 0 -map 1 -map 2 -c:v libx264 -preset ultrafast -c:a aac \"" + (session / "screen.mov").string() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0);
    writeFile(session / "camera.mov", "camera");
    const platform::FfmpegMovieAssetProbe real;
    useProbe(real);
    RecordingStudioModel& studio = openLoaded(session);
    EXPECT_TRUE(studio.hasRecordedAudio());
    EXPECT_TRUE(studio.hasRecordedVoice());
    EXPECT_TRUE(studio.hasRecordedSystemAudio());
    EXPECT_EQ(studio.videoSize(), QSizeF(320, 240));
    EXPECT_NEAR(studio.sourceDuration(), 2, 0.1);
    EXPECT_TRUE(studio.hasCameraVideo());
    EXPECT_DOUBLE_EQ(studio.cameraOffset(), 0);
}

// A screen movie cut off on the disk (the recording went on after the disk filled, or the file
// was damaged since) opens at the length that can be read, and the Studio says so. From then on
// the recording's record gives that length, so the Library lists what opens.
TEST_F(StudioLoadTest, AMovieShorterThanItsRecordingOpensWhatCanBeReadAndSaysSo) {
    const fs::path session = root() / "2025-03-05-14-07-09.zephyrsnaprec";
    fs::create_directories(session);
    const fs::path movie = session / "screen.mov";
    const std::string command =
        "ffmpeg -nostdin -y -v error -f lavfi -i testsrc=size=320x240:rate=30:duration=6 -c:v libx264 "
        "-preset ultrafast -g 30 -movflags frag_keyframe+empty_moov \"" + movie.string() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0);
    fs::resize_file(movie, fs::file_size(movie) / 2);
    recorder::CaptureManifest manifest;
    manifest.duration = 6;
    manifest.pixelWidth = 320;
    manifest.pixelHeight = 240;
    writeFile(session / "capture.json", recorder::RecordingSession::encode(manifest).value());
    const auto recorded = recorder::RecordingSession(session).readRecord<recorder::CaptureManifest>("capture.json");
    ASSERT_TRUE(recorded.has_value());
    const platform::FfmpegMovieAssetProbe real;
    useProbe(real);
    RecordingStudioModel& studio = openLoaded(session);
    ASSERT_GT(studio.sourceDuration(), 1);
    ASSERT_LT(studio.sourceDuration(), 5);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], "The recording's movie is damaged|Only its first " + ui::clockTenthsText(studio.sourceDuration()) +
                              " of 0:06.0 could be read; that is what opens here.");
    const double readable = studio.sourceDuration();
    const auto stored = recorder::RecordingSession(session).readRecord<recorder::CaptureManifest>("capture.json");
    ASSERT_TRUE(stored.has_value());
    EXPECT_NEAR(stored->duration, readable, 1e-9) << "the length the movie holds";
    recorder::CaptureManifest rest = *stored;
    rest.duration = recorded->duration;
    EXPECT_EQ(rest, *recorded) << "the rest as it was";
    EXPECT_DOUBLE_EQ(studio.manifest()->duration, readable);

    // A movie as long as its record says nothing.
    notices.clear();
    model.reset();
    openLoaded(session);
    EXPECT_TRUE(notices.empty());
}

}  // namespace
}  // namespace studio::testing
