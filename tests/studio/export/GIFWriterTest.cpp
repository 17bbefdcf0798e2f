#include "studio/export/GIFWriter.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "AnimationFiles.h"

namespace {

namespace fs = std::filesystem;
using studio::AnimatedImageError;
using studio::GIFWriter;
using testing_support::MemorySink;
using testing_support::parseGif;

// A frame in blue, green, red, alpha order with a padded row stride.
struct Frame {
    int width;
    int height;
    std::ptrdiff_t stride;
    std::vector<std::uint8_t> bytes;

    Frame(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b)
        : width(w), height(h), stride(w * 4 + 8),
          bytes(static_cast<std::size_t>(stride * h), 0xEE) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) set(x, y, r, g, b);
    }
    void set(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        std::uint8_t* p = bytes.data() + y * stride + x * 4;
        p[0] = b;
        p[1] = g;
        p[2] = r;
        p[3] = 255;
    }
};

class GIFWriterTest : public testing::Test {
protected:
    std::unique_ptr<GIFWriter> make(int width, int height, std::size_t failAfter = SIZE_MAX) {
        auto sink = std::make_unique<MemorySink>(m_bytes, failAfter);
        m_sink = sink.get();
        auto writer = GIFWriter::create(std::move(sink), width, height);
        EXPECT_TRUE(writer.has_value());
        return writer ? std::move(*writer) : nullptr;
    }
    // Feeds frames as the encoder does, one batch for all.
    void feed(GIFWriter& writer, const std::vector<std::pair<Frame, int>>& frames, int end) {
        for (const auto& [frame, start] : frames) {
            if (auto part = writer.changedPart(frame.bytes.data(), frame.stride, start))
                writer.batch.push_back(std::move(*part));
        }
        ASSERT_TRUE(writer.finish(end).has_value());
    }

    std::vector<std::uint8_t> m_bytes;
    MemorySink* m_sink = nullptr;
};

TEST_F(GIFWriterTest, FirstPartIsWholeAndOpaqueThenOnlyTheChangeWithTransparency) {
    auto writer = make(8, 6);
    Frame first(8, 6, 10, 200, 30);
    const auto whole = writer->changedPart(first.bytes.data(), first.stride, 0);
    ASSERT_TRUE(whole);
    EXPECT_EQ(std::tuple(whole->x, whole->y, whole->width, whole->height), std::tuple(0, 0, 8, 6));
    EXPECT_FALSE(whole->usesTransparency);
    EXPECT_EQ(whole->rgb[0], 10) << "red first";

    Frame drift = first;
    drift.set(3, 2, 13, 197, 33);  // within 3 on every channel
    EXPECT_FALSE(writer->changedPart(drift.bytes.data(), drift.stride, 5));

    Frame moved = first;
    moved.set(2, 1, 250, 0, 0);
    moved.set(5, 4, 14, 200, 30);  // 4 off on red: changed
    const auto part = writer->changedPart(moved.bytes.data(), moved.stride, 10);
    ASSERT_TRUE(part);
    EXPECT_EQ(std::tuple(part->x, part->y, part->width, part->height), std::tuple(2, 1, 4, 4));
    EXPECT_TRUE(part->usesTransparency);
    EXPECT_EQ(std::count(part->changed.begin(), part->changed.end(), 1), 2);
}

TEST_F(GIFWriterTest, FileReadsBackWithDelaysFromStarts) {
    auto writer = make(4, 4);
    Frame red(4, 4, 255, 0, 0);
    Frame blue(4, 4, 0, 0, 255);
    Frame green(4, 4, 0, 255, 0);
    Frame white(4, 4, 255, 255, 255);
    feed(*writer, {{red, 0}, {blue, 1}, {red, 70001}, {green, 70010}, {white, 70012}}, 70012);
    const auto gif = parseGif(m_bytes);
    ASSERT_TRUE(gif.valid);
    EXPECT_TRUE(m_sink->closed);
    EXPECT_TRUE(gif.loops);
    EXPECT_EQ(std::tuple(gif.width, gif.height), std::tuple(4, 4));
    ASSERT_EQ(gif.frames.size(), 5u);
    std::vector<int> delays;
    for (const auto& frame : gif.frames) delays.push_back(frame.delay);
    EXPECT_EQ(delays, (std::vector<int>{2, 65535, 9, 2, 2}))
        << "1 → 2, 70,000 → 65535, and the last frame ending at its start gets 2";
    const auto pictures = gif.pictures();
    EXPECT_EQ(std::vector<std::uint8_t>(pictures[1].begin(), pictures[1].begin() + 3),
              (std::vector<std::uint8_t>{0, 0, 255}));
    for (const auto& frame : gif.frames) EXPECT_EQ(frame.disposal, 1);
}

TEST_F(GIFWriterTest, OnePixelPartHasTheSmallestTable) {
    auto writer = make(5, 5);
    Frame first(5, 5, 0, 0, 0);
    Frame dot = first;
    dot.set(4, 0, 200, 100, 50);
    feed(*writer, {{first, 0}, {dot, 10}}, 20);
    const auto gif = parseGif(m_bytes);
    ASSERT_EQ(gif.frames.size(), 2u);
    const auto& part = gif.frames[1];
    EXPECT_EQ(std::tuple(part.x, part.y, part.width, part.height), std::tuple(4, 0, 1, 1));
    EXPECT_FALSE(part.transparentIndex);
    EXPECT_EQ(part.tableBits, 1);
    EXPECT_EQ(part.minimumCodeSize, 2);
    EXPECT_EQ(std::vector<std::uint8_t>(part.table.begin(), part.table.end()),
              (std::vector<std::uint8_t>{200, 100, 50, 0, 0, 0}));
}

TEST_F(GIFWriterTest, FullPaletteWithUnchangedPixelsTakesTransparentIndex255) {
    // 255 colours in different bins around one unchanged pixel.
    auto writer = make(16, 16);
    Frame first(16, 16, 0, 0, 0);
    Frame next = first;
    for (int i = 1; i < 256; ++i) next.set(i % 16, i / 16, static_cast<std::uint8_t>((i % 16) * 16 + 8),
                                            static_cast<std::uint8_t>((i / 16) * 16 + 8), 100);
    feed(*writer, {{first, 0}, {next, 10}}, 20);
    const auto gif = parseGif(m_bytes);
    ASSERT_EQ(gif.frames.size(), 2u);
    EXPECT_EQ(gif.frames[1].transparentIndex, 255);
    EXPECT_EQ(gif.frames[1].tableBits, 8);
    const auto picture = gif.pictures()[1];
    for (int i = 1; i < 256; ++i) {
        EXPECT_EQ(picture[static_cast<std::size_t>(i) * 3], (i % 16) * 16 + 8) << i;
    }
}

TEST_F(GIFWriterTest, DitheredNoiseStaysCloseToTheSource) {
    // More colours than a table holds, over several batches: every picture stays near its frame.
    std::mt19937 random(5);
    auto writer = make(40, 30);
    std::vector<Frame> frames;
    for (int n = 0; n < 7; ++n) {
        Frame frame(40, 30, 0, 0, 0);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                frame.set(x, y, static_cast<std::uint8_t>(x * 6 + n * 10), static_cast<std::uint8_t>(y * 8),
                          static_cast<std::uint8_t>(random() % 256));
        frames.push_back(frame);
    }
    for (std::size_t n = 0; n < frames.size(); ++n) {
        if (auto part = writer->changedPart(frames[n].bytes.data(), frames[n].stride, static_cast<int>(n) * 10))
            writer->batch.push_back(std::move(*part));
        if (writer->batch.size() >= 3) { ASSERT_TRUE(writer->flushBatch().has_value()); }
    }
    ASSERT_TRUE(writer->finish(70).has_value());
    const auto gif = parseGif(m_bytes);
    ASSERT_EQ(gif.frames.size(), frames.size());
    const auto pictures = gif.pictures();
    for (std::size_t n = 0; n < frames.size(); ++n) {
        double error = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                for (int c = 0; c < 3; ++c)
                    error += std::abs(pictures[n][static_cast<std::size_t>((y * 40 + x) * 3 + c)] -
                                      frames[n].bytes[static_cast<std::size_t>(y * frames[n].stride + x * 4 + 2 - c)]);
        EXPECT_LT(error / (40 * 30 * 3), 20.0) << "frame " << n;
    }
}

TEST_F(GIFWriterTest, APointersTrailShowsTheBackdropOnceItIsGone) {
    // A pointer of many colours passes over a grey backdrop: its part gets a table spread
    // over all of them, and the pixels at its edge, a little lighter while it is there and
    // within 3 of that afterwards, take a colour of that table. Once the pointer has gone
    // they must show the backdrop, not that colour; a still picture is then left alone.
    const int side = 32;
    auto writer = make(side, side);
    Frame backdrop(side, side, 100, 100, 100);
    std::mt19937 random(3);
    Frame pointer = backdrop;
    Frame gone = backdrop;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < side; ++x) {
            if ((x + y) % 16 == 0) {
                const auto edge = static_cast<std::uint8_t>(104 + x % 8);
                pointer.set(x, y, edge, edge, edge);
                const auto left = static_cast<std::uint8_t>(edge - 3);
                gone.set(x, y, left, left, left);
            } else {
                pointer.set(x, y, static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                            static_cast<std::uint8_t>(random()));
            }
        }
    const std::vector<std::pair<const Frame*, int>> frames{
        {&backdrop, 0}, {&pointer, 10}, {&gone, 20}, {&gone, 30}, {&gone, 40}};
    std::vector<int> written;
    for (const auto& [frame, start] : frames) {
        if (auto part = writer->changedPart(frame->bytes.data(), frame->stride, start)) {
            written.push_back(start);
            writer->batch.push_back(std::move(*part));
        }
        // One batch ends once the pointer has gone, the next after the first still frame.
        if (start == 20 || start == 30) { ASSERT_TRUE(writer->flushBatch().has_value()); }
    }
    ASSERT_TRUE(writer->finish(50).has_value());
    EXPECT_EQ(written, (std::vector<int>{0, 10, 20, 30}))
        << "the edge is written again once its table colour is known, the still picture never";
    const auto gif = parseGif(m_bytes);
    ASSERT_TRUE(gif.valid);
    const auto shown = gif.pictures().back();
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_LE(std::abs(shown[static_cast<std::size_t>((y * side + x) * 3 + c)] -
                                   gone.bytes[static_cast<std::size_t>(y * gone.stride + x * 4 + 2 - c)]),
                          3)
                    << x << "," << y;
}

TEST_F(GIFWriterTest, SizeOutOfRangeFailsWithoutTouchingTheFile) {
    const fs::path file = fs::temp_directory_path() / ("kc-gif-size-" + std::to_string(::getpid()) + ".gif");
    std::ofstream(file) << "keep";
    for (const auto& [width, height] : {std::pair{65536, 10}, std::pair{10, 65536}, std::pair{0, 10}}) {
        const auto writer = GIFWriter::create(file, width, height);
        ASSERT_FALSE(writer.has_value());
        EXPECT_EQ(writer.error().kind, AnimatedImageError::Kind::couldNotOpen);
    }
    std::ifstream in(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
    fs::remove(file);
    EXPECT_FALSE(GIFWriter::create(fs::path("/nonexistent-folder/a.gif"), 4, 4).has_value());
}

TEST_F(GIFWriterTest, FailedWriteKeepsTheUnwrittenBytes) {
    auto writer = make(4, 4, 20);
    Frame red(4, 4, 255, 0, 0);
    writer->batch.push_back(*writer->changedPart(red.bytes.data(), red.stride, 0));
    const auto finished = writer->finish(10);
    ASSERT_FALSE(finished.has_value());
    EXPECT_EQ(finished.error().kind, AnimatedImageError::Kind::fileError);
    EXPECT_EQ(finished.error().code, ENOSPC);
    ASSERT_EQ(m_bytes.size(), 20u);
    std::vector<std::uint8_t> whole = m_bytes;
    const auto rest = writer->bufferedBytes();
    whole.insert(whole.end(), rest.begin(), rest.end());
    EXPECT_TRUE(parseGif(whole).valid) << "written and kept bytes make the whole file";
}

TEST(GIFWriterBatchTest, BatchCountsAtLeastTwoProcessors) {
    EXPECT_GE(GIFWriter::batchSize(), 2);
}

}  // namespace
