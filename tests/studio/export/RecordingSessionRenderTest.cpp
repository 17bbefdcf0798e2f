// Rendering saved session folders made by the ffmpeg command, through the real backends.
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include <QImage>

#include "foundation/AtomicFile.h"
#include "platform/linux/FfmpegAudioFileWriter.h"
#include "platform/linux/FfmpegCompositionReading.h"
#include "platform/linux/FfmpegMovieAssetProbe.h"
#include "platform/linux/FfmpegMovieReader.h"
#include "platform/linux/FfmpegMovieWriter.h"
#include "studio/export/RecordingSessionRenderer.h"
#include "support/ScreenMovieChecker.h"

namespace studio {
namespace {

namespace fs = std::filesystem;
using recorder::RecordingSession;
using testing_support::quotedPath;
using testing_support::runCommand;

class RecordingSessionRenderTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string pattern = (fs::temp_directory_path() / "kc-sessionrender-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        s_movies = new fs::path(pattern);
        runCommand("ffmpeg -nostdin -y -v error -f lavfi -i testsrc2=size=160x90:rate=30:duration=2 "
                   "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 -c:v libx264 -preset ultrafast "
                   "-pix_fmt yuv420p -c:a aac " + quotedPath(movies() / "screen.mov"));
        runCommand("ffmpeg -nostdin -y -v error -f lavfi -i sine=frequency=300:duration=2 -c:a aac -f mov " +
                   quotedPath(movies() / "audio-only.mov"));
        ASSERT_TRUE(fs::exists(movies() / "screen.mov"));
        ASSERT_TRUE(fs::exists(movies() / "audio-only.mov"));
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        fs::remove_all(*s_movies, ignored);
        delete s_movies;
    }
    static const fs::path& movies() { return *s_movies; }

    void SetUp() override {
        m_root = movies() / testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(m_root / "out");
        fs::create_directories(m_root / "tmp");
        fs::create_directories(folder());
        fs::copy_file(movies() / "screen.mov", folder() / "screen.mov");
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    fs::path folder() const { return m_root / "Demo.zephyrsnaprec"; }
    RecordingSession session() const { return RecordingSession(folder()); }

    RecordingSessionRenderer::Services services() {
        RecordingStudioStyle look;
        look.padding = 0;
        return {m_probe, m_reading, m_writers, m_soundWriters, {}, look, std::nullopt, m_root / "out", m_root / "tmp"};
    }
    auto render(const RecordingSessionRenderer::Progress& progress = {},
                const foundation::CancellationToken& cancel = {}) {
        return RecordingSessionRenderer::render(session(), progress, services(), cancel);
    }

    static RecordingEditDocument plainDocument() {
        RecordingEditDocument document;
        RecordingStudioStyle style;
        style.padding = 0;
        style.cornerRadius = 0;
        style.shadow = 0;
        document.style = StoredRecordingStudioStyle::fromStyle(style);
        document.zoomEnabled = false;
        return document;
    }
    template <typename Record>
    void write(std::string_view name, const Record& record) const {
        ASSERT_TRUE(foundation::writeFileAtomically(folder() / name, *RecordingSession::encode(record)));
    }
    std::set<std::string> listing(const fs::path& where) const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(where)) names.insert(entry.path().filename().string());
        return names;
    }
    static std::string probe(const fs::path& file, const std::string& entries) {
        return runCommand("ffprobe -v error -count_frames -show_entries " + entries + " -of csv=p=0 " +
                          quotedPath(file));
    }

    fs::path m_root;
    platform::FfmpegMovieAssetProbe m_probe;
    platform::FfmpegCompositionReading m_reading;
    platform::FfmpegMovieWriterFactory m_writers;
    platform::FfmpegAudioFileWriterFactory m_soundWriters;

private:
    static inline fs::path* s_movies = nullptr;
};

TEST_F(RecordingSessionRenderTest, NothingToRenderGivesTheScreenMovieAndWritesNothing) {
    std::ofstream(folder() / "starting-zooms.json") << "{ not json";
    const auto before = listing(folder());
    const auto movie = render([](double) { ADD_FAILURE() << "no progress without a render"; });
    ASSERT_TRUE(movie) << movie.error().description;
    EXPECT_EQ(*movie, folder() / "screen.mov");
    EXPECT_EQ(listing(folder()), before);
    EXPECT_TRUE(listing(m_root / "out").empty());
}

TEST_F(RecordingSessionRenderTest, AnEditDocumentRendersOnceIntoTheFolderWithItsStamp) {
    write(RecordingSession::kEdit, plainDocument());
    double lastProgress = -1;
    const auto movie = render([&lastProgress](double fraction) { lastProgress = fraction; });
    ASSERT_TRUE(movie) << movie.error().description;
    EXPECT_EQ(*movie, folder() / "Demo.mov");
    EXPECT_TRUE(fs::exists(folder() / "render.json"));
    EXPECT_EQ(lastProgress, 1.0);
    EXPECT_TRUE(listing(m_root / "out").empty());  // moved, not copied

    // 2 s at the default 60 frames a second, in the recording's size, H.264 with AAC.
    EXPECT_TRUE(probe(*movie, "stream=codec_name,width,height,nb_read_frames").starts_with("h264,160,90,120\naac,"));
    const platform::FfmpegMovieReader reader;
    const auto info = reader.probe(*movie);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->pixelWidth, 160);
    EXPECT_EQ(info->pixelHeight, 90);
    EXPECT_TRUE(info->hasAudio);
    ASSERT_TRUE(info->duration);
    EXPECT_NEAR(*info->duration, 2, 0.05);

    const auto written = fs::last_write_time(*movie);
    const auto again = render([](double) { ADD_FAILURE() << "a current export is not rendered again"; });
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *movie);
    EXPECT_EQ(fs::last_write_time(*movie), written);
}

TEST_F(RecordingSessionRenderTest, ADecodableDraftWinsAndItsSettingsChooseTheContainer) {
    write(RecordingSession::kEdit, plainDocument());
    RecordingEditDocument draft = plainDocument();
    VideoCompressionSettings settings;
    settings.container = VideoExportContainer::mp4;
    settings.removeAudio = true;
    settings.frameRate = VideoExportFrameRate::fps30;
    draft.exportSettings = settings;
    write(RecordingSession::kEditDraft, draft);
    const auto movie = render();
    ASSERT_TRUE(movie) << movie.error().description;
    EXPECT_EQ(*movie, folder() / "Demo.mp4");
    EXPECT_EQ(probe(*movie, "stream=codec_name,nb_read_frames"), "h264,60\n");

    // A draft that doesn't decode leaves "edit.json" in charge, whose export is not current.
    std::ofstream(folder() / "edit.draft.json") << "{ broken";
    const auto fallback = render();
    ASSERT_TRUE(fallback) << fallback.error().description;
    EXPECT_EQ(*fallback, folder() / "Demo.mov");
    EXPECT_FALSE(fs::exists(folder() / "Demo.mp4"));
}

// A picture added in the Studio lies in the recording's folder; a render made without the
// Studio having opened the recording in this process still finds it there.
TEST_F(RecordingSessionRenderTest, AnImageMarkIsDrawnFromTheRecordingsFolder) {
    QImage red(32, 32, QImage::Format_ARGB32);
    red.fill(QColor(255, 0, 0));
    ASSERT_TRUE(red.save(QString::fromStdString((folder() / "image-0001.png").string())));
    RecordingEditDocument document = plainDocument();
    StudioAnnotation mark;
    mark.fields = *foundation::json::parse(R"({"id": "0D1C2B3A-4F5E-4D6C-8B7A-000000000006", "kind": "image",
        "start": 0, "end": 10, "rect": [[0.25, 0.25], [0.5, 0.5]], "imageName": "image-0001.png",
        "frameStyle": "none", "cornerRoundness": 0, "imageOpacity": 1, "animation": "none"})");
    document.annotations = std::vector{mark};
    write(RecordingSession::kEdit, document);
    const auto movie = render();
    ASSERT_TRUE(movie) << movie.error().description;

    const fs::path still = m_root / "still.png";
    runCommand("ffmpeg -nostdin -y -v error -ss 1 -i " + quotedPath(*movie) + " -frames:v 1 " + quotedPath(still));
    const QImage frame(QString::fromStdString(still.string()));
    ASSERT_FALSE(frame.isNull());
    const QColor middle = frame.pixelColor(frame.width() / 2, frame.height() / 2);
    EXPECT_GT(middle.red(), 200) << middle.name().toStdString();
    EXPECT_LT(middle.green(), 60) << middle.name().toStdString();
    EXPECT_LT(middle.blue(), 60) << middle.name().toStdString();
}

TEST_F(RecordingSessionRenderTest, ACameraMovieWithoutPicturesFails) {
    fs::copy_file(movies() / "audio-only.mov", folder() / "camera.mov");
    const auto movie = render();
    ASSERT_FALSE(movie);
    EXPECT_EQ(movie.error().kind, RecordingSessionRenderError::Kind::missingCameraTrack);
    EXPECT_EQ(movie.error().description, "The camera recording does not contain a readable video track.");
}

TEST_F(RecordingSessionRenderTest, AnEmptyScreenMovieFailsBeforeAnythingIsWritten) {
    write(RecordingSession::kEdit, plainDocument());
    std::ofstream(folder() / "screen.mov", std::ios::trunc).flush();
    const auto before = listing(folder());
    const auto movie = render();
    ASSERT_FALSE(movie);
    EXPECT_EQ(movie.error().description, "The recording has no video track.");
    EXPECT_EQ(listing(folder()), before);
    EXPECT_TRUE(listing(m_root / "out").empty());
}

// The program quitting, or the upload that asked for it cancelled: the render stops at the next
// frame and leaves nothing behind.
TEST_F(RecordingSessionRenderTest, ACancelStopsTheRenderAndLeavesNothing) {
    write(RecordingSession::kEdit, plainDocument());
    const auto before = listing(folder());
    foundation::CancellationToken cancel;
    double lastProgress = 0;
    const auto movie = render(
        [&](double fraction) {
            lastProgress = fraction;
            cancel.cancel();  // on the render's own thread, after its first frames
        },
        cancel);
    ASSERT_FALSE(movie);
    EXPECT_EQ(movie.error().kind, RecordingSessionRenderError::Kind::cancelled);
    EXPECT_LT(lastProgress, 0.5) << "it stopped well before the end";
    EXPECT_EQ(listing(folder()), before);
    EXPECT_TRUE(listing(m_root / "out").empty());
    EXPECT_TRUE(listing(m_root / "tmp").empty());
}

TEST_F(RecordingSessionRenderTest, AFailedAdoptionLeavesNoMovieAndNoSoundEffects) {
    recorder::CaptureManifest manifest;
    manifest.pointerSynthesized = true;
    manifest.pressEffectsBaked = false;
    write(RecordingSession::kManifest, manifest);
    recorder::PointerCaptureFile capture;
    capture.travel = {{0, 0.2, 0.2}, {1, 0.6, 0.6}, {2, 0.8, 0.3}};
    using Phase = recorder::PointerPressEvent::PressPhase;
    capture.presses = {{0.5, 0.4, 0.4, 0, Phase::down}, {0.6, 0.4, 0.4, 0, Phase::up}};
    write(RecordingSession::kInput, capture);
    RecordingEditDocument document = plainDocument();
    document.soundEffects = RecordingSoundEffectsSettings{true, RecordingClickSound::crisp, false, false, 0.6};
    write(RecordingSession::kEdit, document);
    // Something that is not a movie sits where the export goes.
    fs::create_directories(folder() / "Demo.mov" / "occupied");
    const auto movie = render();
    ASSERT_FALSE(movie);
    EXPECT_EQ(movie.error().kind, RecordingSessionRenderError::Kind::adoptFailed);
    EXPECT_TRUE(listing(m_root / "out").empty());
    EXPECT_TRUE(listing(m_root / "tmp").empty());
    EXPECT_FALSE(fs::exists(folder() / "render.json"));
}

}  // namespace
}  // namespace studio
