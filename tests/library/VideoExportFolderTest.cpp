// The export-folder copy on real files made by the ffmpeg command: never-overwrite names,
// MOV and MP4 converted by stream copy, other files copied byte for byte, nothing left behind
// by a failure.
#include "library/VideoExportFolder.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "foundation/AtomicFile.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/linux/FfmpegMovieReader.h"
#include "support/ScreenMovieChecker.h"

namespace library {
namespace {

using testing_support::quotedPath;
using testing_support::runCommand;

std::string bytes(const fs::path& file) { return foundation::readFile(file).value_or(""); }

class VideoExportFolderTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string pattern = (fs::temp_directory_path() / "kc-exportfolder-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        s_sources = new fs::path(pattern);
        const auto make = [](const std::string& arguments, const char* name) {
            runCommand("ffmpeg -nostdin -y -v error " + arguments + " " + quotedPath(sources() / name));
            ASSERT_TRUE(fs::exists(sources() / name)) << name;
        };
        const std::string picture = "-f lavfi -i testsrc2=size=96x64:rate=30:duration=1 ";
        const std::string sound = "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=1 ";
        make(picture + sound + "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac", "Demo.mov");
        make(picture + sound + "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac", "clip.mp4");
        make(picture + "-c:v libx265 -preset ultrafast -x265-params log-level=none -pix_fmt yuv420p", "hevc.mov");
        make(picture + sound + "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a pcm_s16le", "pcm.mov");
        make(picture + "-vf fps=10", "Clip.gif");
        make(sound + "-c:a aac", "talk.m4a");
        make(sound, "talk.wav");
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        fs::remove_all(*s_sources, ignored);
        delete s_sources;
    }
    static const fs::path& sources() { return *s_sources; }

    void SetUp() override {
        m_folder = sources() / ("export-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
    const fs::path& exportFolder() const { return m_folder; }

    static std::string probe(const fs::path& file, const std::string& entries) {
        return runCommand("ffprobe -v error -count_packets -show_entries " + entries + " -of csv=p=0 " +
                          quotedPath(file));
    }
    static std::string formatName(const fs::path& file) {
        return runCommand("ffprobe -v error -show_entries format=format_name -of csv=p=0 " + quotedPath(file));
    }
    // The top-level boxes of an ISO movie file, in order.
    static std::vector<std::string> boxes(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::vector<std::string> types;
        unsigned char header[8];
        while (in.read(reinterpret_cast<char*>(header), 8)) {
            const std::uint64_t size = std::uint64_t(header[0]) << 24 | header[1] << 16 | header[2] << 8 | header[3];
            types.emplace_back(reinterpret_cast<char*>(header + 4), 4);
            if (size < 8) break;
            in.seekg(std::streamoff(size - 8), std::ios::cur);
        }
        return types;
    }

private:
    static inline fs::path* s_sources = nullptr;
    fs::path m_folder;
};

TEST_F(VideoExportFolderTest, ANameThatIsTakenGetsTheNextFreeNumber) {
    fs::create_directories(exportFolder());
    std::ofstream(exportFolder() / "Demo.mov") << "old";
    std::ofstream(exportFolder() / "Demo 1.mov") << "older";
    // Kept private, as a render in the storage is; the copy is a new file of the user's folder.
    const fs::perms sourceMode = fs::status(sources() / "Demo.mov").permissions();
    fs::permissions(sources() / "Demo.mov", fs::perms::owner_read | fs::perms::owner_write);
    const auto saved = saveVideoToExportFolder(sources() / "Demo.mov", std::nullopt, exportFolder());
    fs::permissions(sources() / "Demo.mov", sourceMode);
    ASSERT_TRUE(saved) << saved.error().description;
    EXPECT_EQ(*saved, exportFolder() / "Demo 2.mov");
    EXPECT_EQ(bytes(exportFolder() / "Demo.mov"), "old");
    EXPECT_EQ(bytes(*saved), bytes(sources() / "Demo.mov"));
    EXPECT_EQ(fs::status(*saved).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    EXPECT_TRUE(fs::exists(sources() / "Demo.mov"));
}

TEST_F(VideoExportFolderTest, AnUnnamedMp4BecomesAMovWithTheSameSamples) {
    const fs::path folder = exportFolder() / "not" / "yet" / "there";
    const auto saved = saveVideoToExportFolder(sources() / "clip.mp4", std::nullopt, folder);
    ASSERT_TRUE(saved) << saved.error().description;
    EXPECT_EQ(*saved, folder / "clip.mov");
    EXPECT_NE(bytes(*saved), bytes(sources() / "clip.mp4"));
    EXPECT_EQ(boxes(*saved).front(), "ftyp");
    const std::string streams = "stream=codec_name,nb_read_packets";
    EXPECT_EQ(probe(*saved, streams), probe(sources() / "clip.mp4", streams));
    EXPECT_EQ(probe(*saved, streams), "h264,30\naac,48\n");
    EXPECT_NE(runCommand("ffprobe -v error -show_entries format_tags=major_brand -of csv=p=0 " + quotedPath(*saved))
                  .find("qt"),
              std::string::npos);
}

TEST_F(VideoExportFolderTest, AMovSavedUnderACapitalMp4NameIsAnMp4WithItsIndexFirst) {
    const auto saved = saveVideoToExportFolder(sources() / "Demo.mov", "Demo.MP4", exportFolder());
    ASSERT_TRUE(saved) << saved.error().description;
    EXPECT_EQ(saved->filename(), "Demo.MP4");
    const auto order = boxes(*saved);
    const auto moov = std::ranges::find(order, "moov");
    const auto mdat = std::ranges::find(order, "mdat");
    ASSERT_NE(moov, order.end());
    ASSERT_NE(mdat, order.end());
    EXPECT_LT(moov, mdat);
    EXPECT_EQ(probe(*saved, "stream=codec_name,nb_read_packets"),
              probe(sources() / "Demo.mov", "stream=codec_name,nb_read_packets"));
}

TEST_F(VideoExportFolderTest, HevcIsTaggedForPlayersOutsideFfmpeg) {
    for (const char* name : {"hevc.mp4", "hevc-again.mov"}) {
        SCOPED_TRACE(name);
        const fs::path source = std::string(name) == "hevc.mp4" ? sources() / "hevc.mov" : exportFolder() / "hevc.mp4";
        const auto saved = saveVideoToExportFolder(source, name, exportFolder());
        ASSERT_TRUE(saved) << saved.error().description;
        EXPECT_EQ(probe(*saved, "stream=codec_name,codec_tag_string"), "hevc,hvc1\n");
    }
}

TEST_F(VideoExportFolderTest, PicturesAndSoundsAreCopiedByteForByte) {
    for (const char* name : {"Clip.gif", "talk.m4a", "talk.wav"}) {
        SCOPED_TRACE(name);
        const auto saved = saveVideoToExportFolder(sources() / name, name, exportFolder());
        ASSERT_TRUE(saved) << saved.error().description;
        EXPECT_EQ(*saved, exportFolder() / name);
        EXPECT_EQ(bytes(*saved), bytes(sources() / name));
    }
}

TEST_F(VideoExportFolderTest, AFailedConversionLeavesNothing) {
    // FFmpeg's MP4 muxer takes no plain PCM sound.
    const auto pcm = saveVideoToExportFolder(sources() / "pcm.mov", "pcm.mp4", exportFolder());
    ASSERT_FALSE(pcm);
    EXPECT_EQ(pcm.error().kind, VideoExportError::Kind::unsupported);
    EXPECT_EQ(pcm.error().description, "This recording could not be converted to MP4.");
    std::ofstream(sources() / "broken.mp4") << "not a movie";
    const auto broken = saveVideoToExportFolder(sources() / "broken.mp4", std::nullopt, exportFolder());
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().description, "This recording could not be converted to MOV.");
    EXPECT_TRUE(fs::is_empty(exportFolder()));
}

TEST_F(VideoExportFolderTest, CopyOrRemuxReplacesTheDestination) {
    fs::create_directories(exportFolder());
    std::ofstream(exportFolder() / "talk.m4a") << "stale";
    ASSERT_TRUE(VideoContainerRemuxer::copyOrRemux(sources() / "talk.m4a", exportFolder() / "talk.m4a"));
    EXPECT_EQ(bytes(exportFolder() / "talk.m4a"), bytes(sources() / "talk.m4a"));
}

TEST_F(VideoExportFolderTest, ThumbnailsAndThePlaceholder) {
    const platform::FfmpegMovieReader reader;
    const QImage poster = thumbnail(reader, sources() / "Demo.mov", 48);
    EXPECT_EQ(poster.size(), QSize(48, 32));
    EXPECT_TRUE(thumbnail(reader, sources() / "talk.wav", 48).isNull());
    const QImage placeholder = videoPlaceholderImage();
    EXPECT_EQ(placeholder.size(), QSize(520, 390));
    EXPECT_EQ(placeholder.pixelColor(5, 5), QColor(Qt::black));
    platform::FakePasteboard pasteboard;
    copyFileToPasteboard(pasteboard, sources() / "Demo.mov");
    EXPECT_EQ(pasteboard.fileWrites(), std::vector<fs::path>{sources() / "Demo.mov"});
}

}  // namespace
}  // namespace library
