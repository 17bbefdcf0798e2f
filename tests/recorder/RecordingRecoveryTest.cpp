// The launch-time recovery over real movies: fragmented screen movies cut off mid-write, as a
// recorder killed while recording leaves them, made with the ffmpeg command.
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>

#include <QCoreApplication>
#include <QDateTime>
#include <gtest/gtest.h>

#include "library/ScreenshotHistoryStore.h"
#include "platform/linux/FfmpegMovieReader.h"
#include "recorder/CaptureManifest.h"
#include "recorder/RecordingProjectStore.h"
#include "support/QtTestApplication.h"
#include "support/TempStorage.h"

namespace recorder {
namespace {

namespace fs = std::filesystem;
using foundation::Date;

class RecordingRecoveryTest : public testing_support::TempStorage {
protected:
    void SetUp() override {
        TempStorage::SetUp();
        testing_support::ensureApplication();
        m_history = std::make_unique<library::ScreenshotHistoryStore>(m_movies);
    }
    void TearDown() override {
        m_history.reset();
        TempStorage::TearDown();
    }

    static void ffmpeg(const std::string& arguments) {
        const std::string command = "ffmpeg -nostdin -y -v error " + arguments;
        const int status = std::system(command.c_str());
        ASSERT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    }
    static std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

    RecordingSession makeSession(const std::string& stamp) {
        const RecordingSession session(RecordingSession::recordingsRootURL() /
                                       ("Kestrelcapture_" + stamp + "_ABCDEF.zephyrsnaprec"));
        fs::create_directories(session.directoryURL());
        return session;
    }

    // A 96 x 64 fragmented movie of `seconds`, optionally turned a quarter, cut to 60 %.
    void writeCutOffMovie(const RecordingSession& session, double seconds,
                          bool quarterTurn = false) {
        const fs::path movie = session.fileURL("screen.mov");
        const std::string source =
            "-f lavfi -i testsrc=size=96x64:rate=10:duration=" + std::to_string(seconds) +
            " -c:v mpeg4 -g 3 ";
        const std::string fragmented = " -movflags frag_keyframe+empty_moov ";
        if (quarterTurn) {
            const fs::path upright = root() / "upright.mov";
            ASSERT_NO_FATAL_FAILURE(ffmpeg(source + fragmented + quoted(upright)));
            ASSERT_NO_FATAL_FAILURE(ffmpeg("-i " + quoted(upright) +
                                           " -c copy -metadata:s:v:0 rotate=90" + fragmented +
                                           quoted(movie)));
        } else {
            ASSERT_NO_FATAL_FAILURE(ffmpeg(source + fragmented + quoted(movie)));
        }
        fs::resize_file(movie, fs::file_size(movie) * 6 / 10);
    }

    // Runs one pass to its end; returns how many it rebuilt.
    int recover(std::optional<fs::path> active = std::nullopt) {
        RecordingProjectStore store;
        std::optional<int> finished;
        QObject::connect(&store, &RecordingProjectStore::recoveryFinished,
                         [&](int count) { finished = count; });
        store.recoverInterruptedRecordings({
            .movies = m_movies,
            .activeSession = [active] { return active; },
            .addRecording =
                [this](const fs::path& folder) { (void)m_history->addRecording(folder); },
            .announce =
                [this](const std::string& message, const std::string& informative) {
                    m_alerts.push_back(message + " | " + informative);
                },
            .now = [] { return Date::fromSecondsSinceReferenceDate(760'000'000); },
        });
        testing_support::processEventsUntil([&] { return finished.has_value(); },
                                            std::chrono::seconds(30));
        EXPECT_TRUE(finished.has_value());
        return finished.value_or(-1);
    }

    static std::optional<CaptureManifest> manifest(const RecordingSession& session) {
        return session.readRecord<CaptureManifest>(RecordingSession::kManifest);
    }

    int historyRows(const RecordingSession& session) const {
        int rows = 0;
        for (const auto& item : m_history->items()) {
            if (item.recordingSessionPath == session.directoryURL().string()) ++rows;
        }
        return rows;
    }

    platform::FfmpegMovieReader m_movies;
    std::unique_ptr<library::ScreenshotHistoryStore> m_history;
    std::vector<std::string> m_alerts;
};

TEST_F(RecordingRecoveryTest, TwoCutOffRecordingsGetManifestsHistoryRowsAndOneAlert) {
    const RecordingSession plain = makeSession("2025-03-05-14-07-09");
    const RecordingSession turned = makeSession("2025-03-05-15-00-00");
    const RecordingSession tooShort = makeSession("2025-03-05-16-00-00");
    ASSERT_NO_FATAL_FAILURE(writeCutOffMovie(plain, 3));
    ASSERT_NO_FATAL_FAILURE(writeCutOffMovie(turned, 3, /*quarterTurn=*/true));
    ASSERT_NO_FATAL_FAILURE(
        ffmpeg("-f lavfi -i testsrc=size=96x64:rate=10:duration=0.1 -c:v mpeg4 " +
               quoted(tooShort.fileURL("screen.mov"))));
    // A damaged manifest counts as none and is replaced.
    writeFile(turned.fileURL("capture.json"), R"({"version":1,"duration":2})");

    EXPECT_EQ(recover(), 2);
    ASSERT_EQ(m_alerts.size(), 1u);
    EXPECT_EQ(m_alerts[0],
              "Recovered 2 interrupted recordings | What was recorded is kept in your Library - "
              "open it there to finish it in Studio.");

    const auto plainManifest = manifest(plain);
    ASSERT_TRUE(plainManifest.has_value());
    EXPECT_EQ(plainManifest->pixelWidth, 96);
    EXPECT_EQ(plainManifest->pixelHeight, 64);
    EXPECT_GT(plainManifest->duration, 0.1);
    EXPECT_LT(plainManifest->duration, 3.0);
    // Without a manifest of its own, the start time its folder is named after.
    const QDateTime named(QDate(2025, 3, 5), QTime(14, 7, 9));
    EXPECT_EQ(plainManifest->createdAt, Date::fromUnixSeconds(double(named.toSecsSinceEpoch())));
    EXPECT_EQ(plainManifest->pixelScale, 1);
    EXPECT_FALSE(plainManifest->includesSystemAudio);
    EXPECT_FALSE(plainManifest->pointerSynthesized.has_value());

    const auto turnedManifest = manifest(turned);
    ASSERT_TRUE(turnedManifest.has_value());
    EXPECT_EQ(turnedManifest->pixelWidth, 64);
    EXPECT_EQ(turnedManifest->pixelHeight, 96);

    EXPECT_EQ(historyRows(plain), 1);
    EXPECT_EQ(historyRows(turned), 1);

    // Too short: left alone, and tried again next time; the others are done.
    EXPECT_FALSE(fs::exists(tooShort.fileURL("capture.json")));
    EXPECT_EQ(historyRows(tooShort), 0);
    EXPECT_EQ(recover(), 0);
    EXPECT_EQ(m_alerts.size(), 1u);
    EXPECT_EQ(historyRows(plain), 1);
}

// The recorder writes its manifest as a recording starts, with no length, and holds disk space
// for its stop: a recording cut off then keeps its start time, its sound and pointer facts and
// its input file; the held space goes back.
TEST_F(RecordingRecoveryTest, ARecordingCutOffKeepsTheManifestItStartedWith) {
    const RecordingSession session = makeSession("2025-03-05-14-07-09");
    ASSERT_NO_FATAL_FAILURE(writeCutOffMovie(session, 3));
    CaptureManifest started;
    started.createdAt = Date::fromSecondsSinceReferenceDate(700'000'123);
    started.pixelWidth = 97;  // the encoder leaves out an odd column; the recording had it
    started.pixelHeight = 64;
    started.pixelScale = 2;
    started.sourceDisplayID = 7;
    started.includesSystemAudio = true;
    started.includesMicrophone = true;
    started.pointerSynthesized = true;
    started.pressEffectsBaked = false;
    started.pressEffectsEnabled = true;
    writeFile(session.fileURL("capture.json"), RecordingSession::encode(started).value());
    const std::string input = R"({"travel":[{"time":0.5,"x":0.25,"y":0.5}]})";
    writeFile(session.fileURL("input.json"), input);
    writeFile(session.fileURL(".reserved-space"), std::string(4096, '\0'));

    EXPECT_EQ(recover(), 1);
    const auto rebuilt = manifest(session);
    ASSERT_TRUE(rebuilt.has_value());
    CaptureManifest expected = started;
    expected.duration = rebuilt->duration;
    EXPECT_EQ(*rebuilt, expected);
    EXPECT_GT(rebuilt->duration, 0.1);
    EXPECT_LT(rebuilt->duration, 3.0);
    EXPECT_EQ(readFile(session.fileURL("input.json")), input);
    EXPECT_FALSE(fs::exists(session.fileURL(".reserved-space")));
    ASSERT_EQ(historyRows(session), 1);
    EXPECT_EQ(m_history->items().front().createdAt, started.createdAt);
}

TEST_F(RecordingRecoveryTest, TheRecordingInProgressAndListedFoldersAreHandledOnce) {
    const RecordingSession recording = makeSession("2025-03-05-14-07-09");
    const RecordingSession listed = makeSession("2025-03-05-15-00-00");
    ASSERT_NO_FATAL_FAILURE(writeCutOffMovie(recording, 2));
    ASSERT_NO_FATAL_FAILURE(writeCutOffMovie(listed, 2));
    (void)m_history->addRecording(listed.directoryURL());
    ASSERT_EQ(historyRows(listed), 1);

    EXPECT_EQ(recover(recording.directoryURL() / "."), 1);
    EXPECT_FALSE(fs::exists(recording.fileURL("capture.json")));
    EXPECT_EQ(historyRows(recording), 0);
    EXPECT_TRUE(manifest(listed).has_value());
    EXPECT_EQ(historyRows(listed), 1);  // no second row
    ASSERT_EQ(m_alerts.size(), 1u);
    EXPECT_TRUE(m_alerts[0].starts_with("Recovered an interrupted recording | "));
}

TEST_F(RecordingRecoveryTest, NothingInterruptedMeansNoAlert) {
    EXPECT_EQ(recover(), 0);
    const RecordingSession done = makeSession("2025-03-05-14-07-09");
    ASSERT_NO_FATAL_FAILURE(writeCutOffMovie(done, 2));
    CaptureManifest finished;
    finished.duration = 2;
    const std::string bytes = RecordingSession::encode(finished).value();
    writeFile(done.fileURL("capture.json"), bytes);
    EXPECT_EQ(recover(), 0);
    EXPECT_TRUE(m_alerts.empty());
    EXPECT_EQ(readFile(done.fileURL("capture.json")), bytes);
}

}  // namespace
}  // namespace recorder
