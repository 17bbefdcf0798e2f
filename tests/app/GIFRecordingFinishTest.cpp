// The end of a GIF recording with the rest of the program played by hand: the notices, the
// Library, the clipboard and the card, or the ordinary finish once when no GIF can be made.
#include "app/GIFRecordingFinish.h"

#include <fstream>

#include <gtest/gtest.h>

#include "foundation/AtomicFile.h"
#include "foundation/Log.h"
#include "platform/fake/FakeMainThreadPoster.h"
#include "platform/linux/FfmpegCompositionReading.h"
#include "platform/linux/FfmpegMovieAssetProbe.h"
#include "platform/linux/FfmpegMovieReader.h"
#include "platform/linux/FfmpegMovieWriter.h"
#include "support/ScreenMovieChecker.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using recorder::RecordingSession;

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
        };
    }
    GIFRecordingFinish make() {
        return GIFRecordingFinish(hooks(),
                                  {m_probe, m_reading, m_reader, m_writers, std::nullopt, m_root / "out"}, m_poster);
    }
    // Runs the finish to its end on this thread.
    void finish(GIFRecordingFinish& finisher) {
        finisher.finishGIFRecording(RecordingSession(folder()), 7u,
                                    [this](const RecordingSession& session, std::optional<std::uint32_t> display) {
                                        fallbacks.push_back({session.directoryURL(), display});
                                    });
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
    testing_support::runCommand("ffmpeg -nostdin -y -v error -f lavfi -i testsrc2=size=320x180:rate=30:duration=1 "
                                "-c:v libx264 -preset ultrafast -pix_fmt yuv420p " +
                                testing_support::quotedPath(folder() / "screen.mov"));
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

TEST_F(GIFRecordingFinishTest, AGifTheLibraryRefusesStaysOnItsCardWithTheRecording) {
    testing_support::runCommand("ffmpeg -nostdin -y -v error -f lavfi -i testsrc2=size=320x180:rate=30:duration=1 "
                                "-c:v libx264 -preset ultrafast -pix_fmt yuv420p " +
                                testing_support::quotedPath(folder() / "screen.mov"));
    historyTakes = false;
    GIFRecordingFinish finisher = make();
    finish(finisher);
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_TRUE(fs::exists(cards[0].file));  // the temporary GIF, kept for its card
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
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("There was no picture to make a GIF from."), std::string::npos) << logged[0];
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

}  // namespace
}  // namespace app
