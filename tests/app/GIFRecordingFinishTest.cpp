// The end of a GIF recording with the rest of the program played by hand: the notices, the
// Library, the clipboard and the card, or the ordinary finish once when no GIF can be made.
#include "app/GIFRecordingFinish.h"

#include <atomic>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "foundation/AtomicFile.h"
#include "foundation/Log.h"
#include "foundation/TempFolder.h"
#include "library/KeptCaptures.h"
#include "platform/fake/FakeMainThreadPoster.h"
#include "platform/linux/FfmpegCompositionReading.h"
#include "platform/linux/FfmpegMovieAssetProbe.h"
#include "platform/linux/FfmpegMovieReader.h"
#include "platform/linux/FfmpegMovieWriter.h"
#include "support/ScratchLocations.h"
#include "support/ScreenMovieChecker.h"
#include "support/WaitUntil.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using recorder::RecordingSession;

// Writers whose encoder has no room for a frame until the test lets them go: a render into one
// never ends unless it is cancelled. Each stands in front of a real writer, so a render let go
// finishes as usual.
class StuckWriters final : public platform::MovieWriterFactory {
public:
    explicit StuckWriters(platform::MovieWriterFactory& real) : m_real(real) {}

    std::expected<std::unique_ptr<platform::MovieWriter>, platform::MovieWriteError> create(
        const platform::MovieWriterSettings& settings) override {
        auto writer = m_real.create(settings);
        if (!writer) return std::unexpected(writer.error());
        made = true;
        return std::make_unique<Stuck>(std::move(*writer), released);
    }

    std::atomic<bool> made = false;
    std::atomic<bool> released = false;

private:
    class Stuck final : public platform::MovieWriter {
    public:
        Stuck(std::unique_ptr<platform::MovieWriter> real, const std::atomic<bool>& released)
            : m_real(std::move(real)), m_released(released) {}
        bool isReadyForVideo() const override { return m_released && m_real->isReadyForVideo(); }
        std::expected<void, platform::MovieWriteError> appendVideo(const QImage& frame, double time) override {
            return m_real->appendVideo(frame, time);
        }
        std::expected<void, platform::MovieWriteError> appendAudio(int track, std::span<const float> samples,
                                                                   double time) override {
            return m_real->appendAudio(track, samples, time);
        }
        std::optional<platform::MovieWriteError> failure() const override { return m_real->failure(); }
        std::expected<void, platform::MovieWriteError> finish(std::optional<double> endTime) override {
            return m_real->finish(endTime);
        }
        void cancel() override { m_real->cancel(); }

    private:
        std::unique_ptr<platform::MovieWriter> m_real;
        const std::atomic<bool>& m_released;
    };

    platform::MovieWriterFactory& m_real;
};

class GIFRecordingFinishTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kc-giffinish-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        fs::create_directories(folder());
        fs::create_directories(m_root / "History");
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }
    fs::path folder() const { return m_root / "Gif.zephyrsnaprec"; }

    GIFRecordingFinish::Hooks hooks() {
        return {
            .showNotice = [this](notch::NotchNotice notice) { notices.push_back(notice); },
            .dismissNotice = [this](std::optional<foundation::Uuid> id) { dismissed.push_back(id); },
            .loadOptions =
                [] {
                    studio::GIFExportOptions options;
                    options.frameRate = studio::GIFExportOptions::FrameRate::fps10;
                    options.resolution = studio::VideoCompressionResolution::p480;
                    return options;
                },
            .addToHistory = [this](const fs::path& gif) -> std::expected<fs::path, std::string> {
                if (!historyTakes) return std::unexpected(std::string("No space left on device"));
                const fs::path stored = m_root / "History" / gif.filename();
                fs::copy_file(gif, stored);
                return stored;
            },
            .closeQuickLook = [this] { ++quickLookClosed; },
            .copyToClipboard = [this](const fs::path& file) {
                copied.push_back(file);
                return true;
            },
            .thumbnail = [](const fs::path& file, int maxPixelSize) {
                QImage picture(QString::fromStdString(file.string()));
                return picture.isNull() ? picture : picture.scaled(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio);
            },
            .showCard =
                [this](const fs::path& file, QImage, bool announcesCopy, std::optional<std::uint32_t> display) {
                    cards.push_back({file, announcesCopy, display});
                },
            .reloadRecentCaptures = [this] { ++reloads; },
            .keepRecording = [this](const RecordingSession& session) { kept.push_back(session.directoryURL()); },
        };
    }
    GIFRecordingFinish make() { return make(m_writers); }
    GIFRecordingFinish make(platform::MovieWriterFactory& writers, std::optional<fs::path> output = std::nullopt) {
        return GIFRecordingFinish(
            hooks(), {m_probe, m_reading, m_reader, writers, std::nullopt, output.value_or(m_root / "out")}, m_poster);
    }
    void recordScreenMovie() {
        testing_support::runCommand(
            "ffmpeg -nostdin -y -v error -f lavfi -i testsrc2=size=320x180:rate=30:duration=1 "
            "-c:v libx264 -preset ultrafast -pix_fmt yuv420p " +
            testing_support::quotedPath(folder() / "screen.mov"));
    }
    void start(GIFRecordingFinish& finisher) {
        finisher.finishGIFRecording(RecordingSession(folder()), 7u,
                                    [this](const RecordingSession& session, std::optional<std::uint32_t> display) {
                                        fallbacks.push_back({session.directoryURL(), display});
                                    });
    }
    // Runs the finish to its end on this thread.
    void finish(GIFRecordingFinish& finisher) {
        start(finisher);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].title, "Making your GIF…");
        EXPECT_EQ(notices[0].symbol, "photo.stack");
        ASSERT_TRUE(m_poster.waitForPending(1, std::chrono::seconds(60))) << "the GIF never finished";
        m_poster.drain();
    }

    struct Card {
        fs::path file;
        bool announcesCopy;
        std::optional<std::uint32_t> display;
    };
    std::vector<notch::NotchNotice> notices;
    std::vector<std::optional<foundation::Uuid>> dismissed;
    std::vector<fs::path> copied;
    std::vector<Card> cards;
    std::vector<std::pair<fs::path, std::optional<std::uint32_t>>> fallbacks;
    std::vector<fs::path> kept;
    int quickLookClosed = 0;
    int reloads = 0;
    bool historyTakes = true;

    fs::path m_root;
    platform::FfmpegMovieAssetProbe m_probe;
    platform::FfmpegCompositionReading m_reading;
    platform::FfmpegMovieReader m_reader;
    platform::FfmpegMovieWriterFactory m_writers;
    platform::FakeMainThreadPoster m_poster;
};

TEST_F(GIFRecordingFinishTest, AGifGoesToTheLibraryTheClipboardAndItsCardAndTheSessionGoes) {
    recordScreenMovie();
    GIFRecordingFinish finisher = make();
    finish(finisher);
    EXPECT_EQ(dismissed, std::vector<std::optional<foundation::Uuid>>{notices[0].id});
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_EQ(copied[0].parent_path(), m_root / "History");
    EXPECT_EQ(copied[0].extension(), ".gif");
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0].file, copied[0]);
    EXPECT_TRUE(cards[0].announcesCopy);
    EXPECT_EQ(cards[0].display, 7u);
    EXPECT_EQ(quickLookClosed, 1);
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_TRUE(fallbacks.empty());
    EXPECT_FALSE(fs::exists(folder()));
    EXPECT_TRUE(fs::is_empty(m_root / "out"));
}

// The GIF is made in the program's private temporary folder, which goes at exit: one the
// History refuses moves to "Kept Captures" and its card shows it there.
TEST_F(GIFRecordingFinishTest, AGifTheLibraryRefusesIsKeptOnItsCardWithTheRecording) {
    foundation::testsupport::ScratchLocations locations;
    recordScreenMovie();
    historyTakes = false;
    GIFRecordingFinish finisher = make(m_writers, foundation::privateTempFolder().value() / "StudioExports");
    finish(finisher);
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0].file.parent_path(), library::keptCapturesFolder());
    EXPECT_TRUE(fs::exists(cards[0].file));
    EXPECT_TRUE(fs::is_empty(foundation::privateTempFolder().value() / "StudioExports"));
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1].title, "The GIF couldn't go in the Library");
    EXPECT_EQ(notices[1].detail, "It's on its card, and the recording is kept. Check there's room on the disk.");
    EXPECT_TRUE(fs::exists(folder()));
    EXPECT_TRUE(fallbacks.empty());
    fs::remove(cards[0].file);
}

TEST_F(GIFRecordingFinishTest, ABrokenScreenMovieFallsBackOnceAndKeepsTheSession) {
    std::ofstream(folder() / "screen.mov") << "not a movie";
    std::vector<std::string> logged;
    foundation::log::setSinkForTesting(
        [&logged](foundation::log::Channel, std::string_view line) { logged.emplace_back(line); });
    GIFRecordingFinish finisher = make();
    finish(finisher);
    foundation::log::setSinkForTesting({});
    EXPECT_TRUE(logged.empty()) << "the notice says it; the error itself is not logged: " << logged.front();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1].title, "Couldn't make the GIF");
    EXPECT_EQ(notices[1].detail, "The recording is kept - open it to export a GIF from Studio.");
    ASSERT_TRUE(notices[1].duration);
    EXPECT_DOUBLE_EQ(notices[1].duration->count(), 2.2);
    ASSERT_EQ(fallbacks.size(), 1u);
    EXPECT_EQ(fallbacks[0].first, folder());
    EXPECT_EQ(fallbacks[0].second, 7u);
    EXPECT_TRUE(cards.empty());
    EXPECT_TRUE(fs::exists(folder() / "screen.mov"));
}

// The program ends while the GIF is made: the render, which would never end by itself, is given
// up rather than waited for; the recording stays, kept as an ordinary one, and the run's end
// shows nothing (no failure notice, no fallback card).
TEST_F(GIFRecordingFinishTest, TheProgramsEndGivesUpTheRenderAndKeepsTheRecording) {
    recordScreenMovie();
    StuckWriters writers(m_writers);
    GIFRecordingFinish finisher = make(writers);
    start(finisher);
    ASSERT_TRUE(testing_support::waitUntil([&] { return writers.made.load(); }, std::chrono::seconds(60)))
        << "the render never began";

    finisher.giveUpForQuit();
    EXPECT_EQ(kept, std::vector<fs::path>{folder()});
    const bool ended = m_poster.waitForPending(1, std::chrono::seconds(60));
    writers.released = true;  // lets a render that wasn't given up finish, for the test to end
    ASSERT_TRUE(ended) << "the render went on after the end";
    m_poster.drain();
    EXPECT_EQ(notices.size(), 1u) << notices.back().title;
    EXPECT_TRUE(fallbacks.empty());
    EXPECT_TRUE(cards.empty());
    EXPECT_TRUE(fs::exists(folder() / "screen.mov"));
    EXPECT_TRUE(fs::is_empty(m_root / "out"));
    finisher.giveUpForQuit();
    EXPECT_EQ(kept.size(), 1u) << "a recording kept twice";
}

}  // namespace
}  // namespace app
