#include "studio/export/RecordingAudioExporter.h"

#include <gtest/gtest.h>

#include "platform/linux/FfmpegAudioFileWriter.h"
#include "platform/linux/FfmpegCompositionReading.h"
#include "studio/document/RecordingClipSegment.h"
#include "support/ScreenMovieChecker.h"

namespace studio {
namespace {

namespace fs = std::filesystem;
using testing_support::quotedPath;
using testing_support::runCommand;

class RecordingAudioExporterTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string pattern = (fs::temp_directory_path() / "kc-audioexport-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        s_folder = new fs::path(pattern);
        runCommand("ffmpeg -nostdin -y -v error -f lavfi -i testsrc2=size=64x36:rate=30:duration=4 "
                   "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=4 -c:v libx264 -preset ultrafast "
                   "-pix_fmt yuv420p -c:a aac " + quotedPath(folder() / "screen.mov"));
        runCommand("ffmpeg -nostdin -y -v error -f lavfi -i testsrc2=size=64x36:rate=30:duration=2 -c:v libx264 "
                   "-preset ultrafast -pix_fmt yuv420p " + quotedPath(folder() / "silent.mov"));
        runCommand("ffmpeg -nostdin -y -v error -f lavfi -i sine=frequency=300:duration=1.5 -c:a aac " +
                   quotedPath(folder() / "soundtrack.m4a"));
    }
    static void TearDownTestSuite()
    {
        std::error_code ignored;
        fs::remove_all(*s_folder, ignored);
        delete s_folder;
    }
    static const fs::path& folder() { return *s_folder; }

    std::expected<fs::path, RecordingAudioExportError> exportAudio(const RecordingAudioExporter::Configuration& config,
                                                                  const RecordingStudioExporter::CancelFlag& flag = {})
    {
        return RecordingAudioExporter::exportAudio(config, flag, [this](double p) { m_progress.push_back(p); },
                                                   {m_reading, m_writers, folder() / "StudioExports"});
    }
    static std::string probe(const fs::path& file)
    {
        return runCommand("ffprobe -v error -select_streams a:0 -show_entries stream=codec_name,sample_rate,channels "
                          "-show_entries format=duration -of default=noprint_wrappers=1:nokey=1 " + quotedPath(file));
    }

    static fs::path* s_folder;
    platform::FfmpegCompositionReading m_reading;
    platform::FfmpegAudioFileWriterFactory m_writers;
    std::vector<double> m_progress;
};

fs::path* RecordingAudioExporterTest::s_folder = nullptr;

TEST_F(RecordingAudioExporterTest, WritesTheCutSoundAsM4aAndWav)
{
    RecordingAudioExporter::Configuration config;
    config.screenURL = folder() / "screen.mov";
    config.clipTimeline.segments = {RecordingClipSegment::make(0, 1), RecordingClipSegment::make(2, 4, 2)};
    config.mix = {1, 0.5, 1, true};
    const auto m4a = exportAudio(config);
    ASSERT_TRUE(m4a) << describe(m4a.error());
    EXPECT_EQ(m4a->extension(), ".m4a");
    const std::string facts = probe(*m4a);
    EXPECT_EQ(facts.substr(0, facts.rfind('\n', facts.size() - 2) + 1), "aac\n48000\n2\n");
    EXPECT_NEAR(std::stod(facts.substr(facts.rfind('\n', facts.size() - 2) + 1)), 2.0, 0.05);
    EXPECT_EQ(m_progress.back(), 1.0);
    for (std::size_t i = 0; i + 1 < m_progress.size(); ++i) EXPECT_LE(m_progress[i], 0.98);

    config.format = RecordingAudioFormat::wav;
    const auto wav = exportAudio(config);
    ASSERT_TRUE(wav) << describe(wav.error());
    EXPECT_NE(*wav, *m4a);
    EXPECT_EQ(probe(*wav), "pcm_s16le\n48000\n2\n2.000000\n");
}

TEST_F(RecordingAudioExporterTest, ShorterSoundtrackEndsTheFile)
{
    RecordingAudioExporter::Configuration config;
    config.screenURL = folder() / "screen.mov";
    config.replacementURL = folder() / "soundtrack.m4a";
    config.format = RecordingAudioFormat::wav;
    config.mix = {1, 0, 0, false};  // only the master applies to a soundtrack
    const auto wav = exportAudio(config);
    ASSERT_TRUE(wav) << describe(wav.error());
    const std::string facts = probe(*wav);
    EXPECT_NEAR(std::stod(facts.substr(facts.rfind('\n', facts.size() - 2) + 1)), 1.5, 0.03);
    const std::string level = runCommand("ffmpeg -nostdin -v info -i " + quotedPath(*wav) +
                                         " -af volumedetect -f null - 2>&1 | grep max_volume");
    EXPECT_EQ(level.find("-inf"), std::string::npos) << level;
}

TEST_F(RecordingAudioExporterTest, FailuresLeaveNoFile)
{
    const auto count = [] {
        std::error_code ignored;
        if (!fs::exists(folder() / "StudioExports")) return std::ptrdiff_t(0);
        return std::distance(fs::directory_iterator(folder() / "StudioExports", ignored), fs::directory_iterator());
    };
    const auto before = count();
    RecordingAudioExporter::Configuration config;
    config.screenURL = folder() / "silent.mov";
    auto result = exportAudio(config);
    ASSERT_FALSE(result);
    EXPECT_EQ(describe(result.error()), "This recording has no audio to export.");

    config.screenURL = folder() / "screen.mov";
    config.clipTimeline.segments = {RecordingClipSegment::make(0, 0.5, 8)};
    result = exportAudio(config);
    ASSERT_FALSE(result);
    EXPECT_EQ(describe(result.error()), "Choose a longer trim range.");

    config.clipTimeline = {};
    RecordingStudioExporter::CancelFlag flag;
    flag.cancel();
    result = exportAudio(config, flag);
    ASSERT_FALSE(result);
    EXPECT_EQ(describe(result.error()), "Export cancelled.");
    EXPECT_EQ(count(), before);
}

}  // namespace
}  // namespace studio
