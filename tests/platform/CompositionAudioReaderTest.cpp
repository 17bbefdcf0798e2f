// A recording's readers, opened for the streams they read: the sound tracks from one opening of
// the file, and no reader holding the index of streams it doesn't read.
#include "platform/linux/CompositionAudioReader.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include "platform/AudioOutput.h"
#include "platform/linux/FfmpegContainer.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// How many times this process has the file open.
int openings(const fs::path& file)
{
    int count = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd", error)) {
        std::error_code unreadable;
        if (fs::read_symlink(entry.path(), unreadable) == file) ++count;
    }
    return count;
}

std::vector<float> readToTheEnd(FfmpegAudioDecoder& decoder, int block)
{
    std::vector<float> samples;
    std::vector<float> buffer(std::size_t(block) * 2);
    while (const int got = decoder.read(buffer.data(), block))
        samples.insert(samples.end(), buffer.begin(), buffer.begin() + got * 2);
    return samples;
}

class CompositionAudioReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char folder[] = "/tmp/kc-composition-sound-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
        movie = m_folder / "screen.mov";
        // As the recorder writes it: pictures, a mono microphone and stereo system sound, in fragments.
        const std::string command =
            "ffmpeg -nostdin -y -v error -f lavfi -i testsrc=size=160x120:rate=30:duration=3 "
            "-f lavfi -i sine=f=300:d=3 -f lavfi -i sine=f=500:d=3 -map 0 -map 1 -map 2 -c:v mpeg4 -g 30 "
            "-c:a aac -ac:a:0 1 -ac:a:1 2 -movflags +frag_keyframe+empty_moov+default_base_moof '" +
            movie.string() + "'";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    fs::path m_folder;
    fs::path movie;
};

TEST_F(CompositionAudioReaderTest, ItsTracksOfOneFileOpenItOnce)
{
    CompositionAudioReader reader(movie);
    ASSERT_TRUE(reader.hasAudio());
    reader.seek(1);
    reader.prepare();
    EXPECT_EQ(openings(movie), 1);
    std::vector<float> block(std::size_t(1024) * AudioOutput::channelCount);
    reader.render(block.data(), 1024);
    EXPECT_EQ(openings(movie), 1);
    float loudest = 0;
    for (float sample : block) loudest = std::max(loudest, std::abs(sample));
    EXPECT_GT(loudest, 0.1f);
}

// Read together, each stream gives what it gives read alone, from the start or a later second,
// whichever of them reads ahead.
TEST_F(CompositionAudioReaderTest, StreamsReadTogetherSoundAsEachAlone)
{
    for (const double start : {0.0, 1.3}) {
        for (const int block : {4096, 700}) {
            SCOPED_TRACE(testing::Message() << "from " << start << " s in blocks of " << block);
            auto together = FfmpegAudioDecoder::openTogether(movie, {1, 2}, start, 48000, 2);
            ASSERT_TRUE(together.has_value());
            ASSERT_EQ(together->size(), 2u);
            EXPECT_EQ(openings(movie), 1);
            // The second stream first: the first one's packets wait meanwhile.
            const std::vector<float> second = readToTheEnd(*(*together)[1], block);
            const std::vector<float> first = readToTheEnd(*(*together)[0], block);
            for (const auto& [stream, read] : {std::pair{1, first}, std::pair{2, second}}) {
                auto alone = FfmpegAudioDecoder::open(movie, stream, start, 48000, 2);
                ASSERT_TRUE(alone.has_value());
                const std::vector<float> expected = readToTheEnd(**alone, block);
                EXPECT_GT(expected.size(), std::size_t((2.9 - start) * 48000 * 2));
                EXPECT_TRUE(read == expected) << "stream " << stream;
            }
        }
    }
}

// Each reader indexes only the streams it reads, and reads their packets as a reader of the whole
// movie does.
TEST_F(CompositionAudioReaderTest, AMovieOpenedForSomeStreamsIndexesThoseAloneAndReadsTheirPackets)
{
    using Packets = std::vector<std::tuple<int, std::int64_t, std::int64_t, int>>;
    const auto packets = [](FfmpegContainer& opened) {
        Packets read;
        AVPacket* packet = av_packet_alloc();
        while (av_read_frame(opened.format(), packet) >= 0) {
            read.emplace_back(packet->stream_index, packet->pts, packet->dts, packet->size);
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        return read;
    };
    auto whole = FfmpegContainer::open(movie);
    ASSERT_TRUE(whole.has_value());
    ASSERT_EQ(whole->format()->nb_streams, 3u);
    std::vector<int> indexed;
    for (unsigned i = 0; i < 3; ++i) indexed.push_back(avformat_index_get_entries_count(whole->format()->streams[i]));
    const Packets all = packets(*whole);

    struct Case {
        const char* name;
        std::vector<int> streams;
        bool pictures;
    };
    for (const Case& c : {Case{"the microphone", {1}, false}, Case{"both sound tracks", {1, 2}, false},
                          Case{"the pictures", {0}, true}}) {
        SCOPED_TRACE(c.name);
        auto opened = c.pictures ? FfmpegContainer::openForPictures(movie) : FfmpegContainer::open(movie, c.streams);
        ASSERT_TRUE(opened.has_value());
        ASSERT_EQ(opened->format()->nb_streams, 3u);
        const auto reads = [&](int stream) { return std::ranges::find(c.streams, stream) != c.streams.end(); };
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(avformat_index_get_entries_count(opened->format()->streams[i]), reads(i) ? indexed[std::size_t(i)] : 0)
                << "stream " << i;
        }
        Packets expected = all;
        std::erase_if(expected, [&](const auto& packet) { return !reads(std::get<0>(packet)); });
        EXPECT_TRUE(packets(*opened) == expected);
    }
}

}  // namespace
}  // namespace platform
