#include "studio/export/ShareableMovie.h"

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "foundation/AtomicFile.h"
#include "platform/fake/FakeMainThreadPoster.h"
#include "platform/fake/FakeNotifier.h"
#include "platform/linux/FfmpegAudioFileWriter.h"
#include "platform/linux/FfmpegCompositionReading.h"
#include "platform/linux/FfmpegMovieAssetProbe.h"
#include "platform/linux/FfmpegMovieWriter.h"

namespace studio {
namespace {

namespace fs = std::filesystem;
using recorder::RecordingSession;
using Result = std::expected<fs::path, RecordingSessionRenderError>;

class ShareableMovieTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kc-shareable-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        fs::create_directories(folder());
        std::ofstream(folder() / "screen.mov") << "raw footage";
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }
    fs::path folder() const { return m_root / "Demo.zephyrsnaprec"; }

    // Runs the call to its end on this thread.
    Result share(const fs::path& movie) {
        std::optional<Result> result;
        m_shareable.exportableMovieURL(movie, [&result](Result r) { result = std::move(r); });
        while (!result) {
            if (!m_poster.waitForPending(1, std::chrono::seconds(20))) break;
            m_poster.drain();
        }
        if (!result) return std::unexpected(RecordingSessionRenderError{});
        return *result;
    }

    fs::path m_root;
    platform::FfmpegMovieAssetProbe m_probe;
    platform::FfmpegCompositionReading m_reading;
    platform::FfmpegMovieWriterFactory m_writers;
    platform::FfmpegAudioFileWriterFactory m_soundWriters;
    platform::FakeLauncher m_launcher;
    DockExportProgressCoordinator m_dock{m_launcher};
    platform::FakeMainThreadPoster m_poster;
    ShareableMovie m_shareable{[this] {
                                   return RecordingSessionRenderer::Services{
                                       m_probe, m_reading, m_writers, m_soundWriters, {}, {}, std::nullopt,
                                       m_root / "out", m_root / "tmp"};
                               },
                               m_dock, m_poster};
};

TEST_F(ShareableMovieTest, AMovieOutsideARecordingComesBackUnchanged) {
    std::ofstream(m_root / "imported.mov") << "movie";
    EXPECT_FALSE(ShareableMovie::needsFreshRender(m_root / "imported.mov"));
    EXPECT_EQ(share(m_root / "imported.mov"), m_root / "imported.mov");
    EXPECT_TRUE(m_launcher.shown().empty());
}

TEST_F(ShareableMovieTest, ACurrentExportIsHandedOutWithoutProgress) {
    RecordingEditDocument document;
    document.zoomEnabled = false;
    ASSERT_TRUE(foundation::writeFileAtomically(folder() / "edit.json", *RecordingSession::encode(document)));
    std::ofstream(folder() / "Demo.mov") << "rendered";
    RecordingSession(folder()).writeRenderStamp(document);
    EXPECT_FALSE(ShareableMovie::needsFreshRender(folder() / "screen.mov"));
    EXPECT_EQ(share(folder() / "screen.mov"), folder() / "Demo.mov");
    EXPECT_TRUE(m_launcher.shown().empty());

    // An undecodable draft leaves "edit.json" in charge; a changed draft makes the export stale.
    std::ofstream(folder() / "edit.draft.json") << "{ broken";
    EXPECT_FALSE(ShareableMovie::needsFreshRender(folder() / "screen.mov"));
    document.zoomEnabled = true;
    ASSERT_TRUE(foundation::writeFileAtomically(folder() / "edit.draft.json", *RecordingSession::encode(document)));
    EXPECT_TRUE(ShareableMovie::needsFreshRender(folder() / "screen.mov"));
}

TEST_F(ShareableMovieTest, ARecordingWithoutEditsShowsProgressBrieflyAndGivesItsScreenMovie) {
    EXPECT_TRUE(ShareableMovie::needsFreshRender(folder() / "screen.mov"));
    EXPECT_EQ(share(folder() / "screen.mov"), folder() / "screen.mov");
    ASSERT_EQ(m_launcher.shown().size(), 2u);
    EXPECT_EQ(m_launcher.shown().front(), 0.0);
    EXPECT_EQ(m_launcher.shown().back(), std::nullopt);
}

TEST_F(ShareableMovieTest, AFailedRenderPassesItsErrorOnAndClearsTheProgress) {
    RecordingEditDocument document;
    ASSERT_TRUE(foundation::writeFileAtomically(folder() / "edit.json", *RecordingSession::encode(document)));
    const auto result = share(folder() / "screen.mov");  // "screen.mov" is no movie
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().description, "The recording has no video track.");
    EXPECT_EQ(m_launcher.shown().back(), std::nullopt);
    EXPECT_TRUE(m_dock.progressByTask().empty());
}

// Quitting destroys it while a Library or card render runs or waits: the render stops, the
// queued one never starts, and nothing is left in the recording's folder.
TEST_F(ShareableMovieTest, GoingAwayStopsItsRendersAndLeavesNothing) {
    const fs::path movie = folder() / "screen.mov";
    ASSERT_EQ(std::system(("ffmpeg -nostdin -y -v error -f lavfi -i testsrc2=size=160x90:rate=30:duration=20 "
                           "-c:v libx264 -preset ultrafast -pix_fmt yuv420p '" + movie.string() + "'").c_str()),
              0);
    RecordingEditDocument document;
    document.zoomEnabled = false;
    ASSERT_TRUE(foundation::writeFileAtomically(folder() / "edit.json", *RecordingSession::encode(document)));
    {
        ShareableMovie shareable{[this] {
                                     return RecordingSessionRenderer::Services{
                                         m_probe, m_reading, m_writers, m_soundWriters, {}, {}, std::nullopt,
                                         m_root / "out", m_root / "tmp"};
                                 },
                                 m_dock, m_poster};
        for (int n = 0; n < 2; ++n) {
            shareable.exportableMovieURL(movie, [](auto) { ADD_FAILURE() << "nobody is told after it went"; });
        }
    }
    EXPECT_FALSE(fs::exists(folder() / "Demo.mov"));
    EXPECT_FALSE(fs::exists(folder() / "render.json"));
    m_poster.drain();
}

}  // namespace
}  // namespace studio
