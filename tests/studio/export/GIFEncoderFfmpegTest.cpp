// The encoder on real movies: a clip made with the ffmpeg command is encoded through the
// FFmpeg movie reader, and the files are read back by ffprobe, ffmpeg, Qt's GIF reader and
// this test's own chunk walker.
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include "AnimationFiles.h"
#include "platform/linux/FfmpegMovieReader.h"
#include "studio/export/GIFEncoder.h"

namespace {

namespace fs = std::filesystem;
using studio::GIFEncoder;
using Kind = studio::GIFExportOptions::Kind;

constexpr int kWidth = 160;
constexpr int kHeight = 120;

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// Standard output of a command; fails the test when it doesn't exit with 0.
std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << command;
        return out;
    }
    char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    const int status = ::pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    return out;
}

std::map<std::string, std::string> probe(const fs::path& file) {
    std::map<std::string, std::string> values;
    std::istringstream lines(run("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                 "stream=nb_read_frames,width,height:format=duration -of default=nw=1 " +
                                 quoted(file)));
    for (std::string line; std::getline(lines, line);) {
        const auto equals = line.find('=');
        if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

// Seconds from the first frame's start to the last frame's end, as ffprobe reads the packets.
double playingTime(const fs::path& file) {
    std::istringstream lines(run("ffprobe -v error -select_streams v:0 -show_entries "
                                 "packet=pts_time,duration_time -of csv=p=0 " + quoted(file)));
    double end = 0;
    for (std::string line; std::getline(lines, line);) {
        const auto comma = line.find(',');
        if (comma == std::string::npos) continue;
        end = std::max(end, std::stod(line.substr(0, comma)) + std::stod(line.substr(comma + 1)));
    }
    return end;
}

// Every picture of a file as RGB bytes, as ffmpeg decodes it, one per stored frame.
std::vector<std::string> ffmpegPictures(const fs::path& file) {
    const std::string raw = run("ffmpeg -nostdin -v error -i " + quoted(file) +
                                " -vsync passthrough -f rawvideo -pix_fmt rgb24 -");
    std::vector<std::string> pictures;
    const std::size_t size = static_cast<std::size_t>(kWidth * kHeight * 3);
    for (std::size_t at = 0; at + size <= raw.size(); at += size) pictures.push_back(raw.substr(at, size));
    return pictures;
}

double meanDifference(const std::string& rgb, const QImage& source) {
    double sum = 0;
    for (int y = 0; y < kHeight; ++y) {
        const uchar* line = source.constScanLine(y);
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < 3; ++c)
                sum += std::abs(static_cast<unsigned char>(rgb[static_cast<std::size_t>((y * kWidth + x) * 3 + c)]) -
                                line[x * 4 + 2 - c]);
    }
    return sum / (kWidth * kHeight * 3);
}

class GIFEncoderFfmpegTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string pattern = (fs::temp_directory_path() / "kc-gifenc-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        s_folder = new fs::path(pattern);
        run("ffmpeg -nostdin -y -v error -f lavfi -i testsrc2=size=160x120:rate=30:duration=2 "
            "-pix_fmt yuv420p -c:v libx264 -crf 16 " + quoted(clip()));
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        fs::remove_all(*s_folder, ignored);
        delete s_folder;
    }
    static fs::path clip() { return *s_folder / "clip.mp4"; }
    static fs::path output(int fps, Kind kind) {
        return *s_folder / ("out-" + std::to_string(fps) + (kind == Kind::gif ? ".gif" : ".png"));
    }

    // The source's pictures, blue first, as the encoder sees them.
    std::vector<platform::MovieFrame> sourceFrames() const {
        std::vector<platform::MovieFrame> frames;
        auto decoder = m_reader.openFrameDecoder(clip(), {.pixelLayout = platform::FramePixelLayout::bgra});
        EXPECT_TRUE(decoder.has_value());
        while (decoder) {
            auto frame = (*decoder)->nextFrame();
            if (!frame || !*frame) break;
            frames.push_back(std::move(**frame));
        }
        return frames;
    }

    void encode(int fps, Kind kind) {
        const auto result = GIFEncoder::encodeFrames(m_reader, clip(), output(fps, kind), fps, kind, {});
        ASSERT_TRUE(result.has_value()) << studio::describe(result.error());
    }

    platform::FfmpegMovieReader m_reader;
    static fs::path* s_folder;
};

fs::path* GIFEncoderFfmpegTest::s_folder = nullptr;

TEST_F(GIFEncoderFfmpegTest, FilesReadBackWithTheirFramesSizesAndDurations) {
    const auto source = sourceFrames();
    ASSERT_EQ(source.size(), 60u);
    for (Kind kind : {Kind::gif, Kind::apng}) {
        for (int fps : {10, 15, 24}) {
            SCOPED_TRACE(std::to_string(fps) + (kind == Kind::gif ? " gif" : " apng"));
            encode(fps, kind);
            const fs::path file = output(fps, kind);
            const auto probed = probe(file);
            EXPECT_EQ(probed.at("nb_read_frames"), std::to_string(2 * fps));
            EXPECT_EQ(probed.at("width"), std::to_string(kWidth));
            EXPECT_EQ(probed.at("height"), std::to_string(kHeight));
            EXPECT_NEAR(playingTime(file), 2.0, 0.005);
            if (kind == Kind::gif) { EXPECT_NEAR(std::stod(probed.at("duration")), 2.0, 0.005); }

            // In order and near the source frame each slot took: source frame ⌈slot × 30 / fps⌉.
            const auto pictures = ffmpegPictures(file);
            ASSERT_EQ(pictures.size(), static_cast<std::size_t>(2 * fps));
            for (int slot = 0; slot < 2 * fps; ++slot) {
                const int taken = (slot * 30 + fps - 1) / fps;
                EXPECT_LT(meanDifference(pictures[static_cast<std::size_t>(slot)],
                                         source[static_cast<std::size_t>(taken)].image),
                          kind == Kind::gif ? 8.0 : 1.0)
                    << "slot " << slot;
            }
        }
    }
}

TEST_F(GIFEncoderFfmpegTest, TenFramesASecondLastTenHundredthsEach) {
    encode(10, Kind::gif);
    std::ifstream in(output(10, Kind::gif), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    const auto gif = testing_support::parseGif(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    ASSERT_TRUE(gif.valid);
    ASSERT_EQ(gif.frames.size(), 20u);
    for (const auto& frame : gif.frames) EXPECT_EQ(frame.delay, 10);

    QImageReader reader(QString::fromStdString(output(10, Kind::gif).string()), "gif");
    ASSERT_TRUE(reader.canRead()) << reader.errorString().toStdString();
    int read = 0;
    for (QImage image = reader.read(); !image.isNull(); image = reader.read()) {
        EXPECT_EQ(image.size(), QSize(kWidth, kHeight));
        ++read;
    }
    EXPECT_EQ(read, 20);
    EXPECT_EQ(reader.loopCount(), -1) << "loops forever";
}

TEST_F(GIFEncoderFfmpegTest, AnimatedPngChunksAreNumberedAndSound) {
    encode(15, Kind::apng);
    std::ifstream in(output(15, Kind::apng), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    const auto chunks = testing_support::pngChunks(bytes);
    ASSERT_FALSE(chunks.empty());
    std::uint32_t frames = 0;
    int controls = 0;
    std::uint32_t expected = 0;
    for (const auto& chunk : chunks) {
        EXPECT_TRUE(chunk.crcValid) << chunk.type;
        if (chunk.type == "acTL") frames = testing_support::u32be(chunk.data, 0);
        if (chunk.type == "fcTL") ++controls;
        if (chunk.type == "fcTL" || chunk.type == "fdAT") {
            EXPECT_EQ(testing_support::u32be(chunk.data, 0), expected++);
        }
    }
    EXPECT_EQ(frames, 30u);
    EXPECT_EQ(controls, 30);
    EXPECT_EQ(chunks.back().type, "IEND");
    const QImage shown(QString::fromStdString(output(15, Kind::apng).string()), "PNG");
    EXPECT_EQ(shown.size(), QSize(kWidth, kHeight)) << "libpng reads the default image";
}

}  // namespace
