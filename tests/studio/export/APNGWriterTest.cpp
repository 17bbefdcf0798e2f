#include "studio/export/APNGWriter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QImage>

#include <gtest/gtest.h>

#include "AnimationFiles.h"

namespace {

using studio::AnimatedImageError;
using studio::APNGWriter;
using testing_support::MemorySink;
using testing_support::PngChunk;
using testing_support::u32be;

std::vector<APNGWriter::Chunk> frameChunks(QRgb colour, int width = 6, int height = 4) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    auto chunks = APNGWriter::pngChunks(picture.constBits(), picture.bytesPerLine(), width, height);
    EXPECT_TRUE(chunks.has_value());
    return chunks.value_or(std::vector<APNGWriter::Chunk>{});
}

class APNGWriterTest : public testing::Test {
protected:
    APNGWriter& make() {
        auto sink = std::make_unique<MemorySink>(m_bytes);
        m_sink = sink.get();
        m_writer = std::make_unique<APNGWriter>(std::move(sink), 6, 4);
        return *m_writer;
    }
    std::vector<PngChunk> chunks() const {
        return testing_support::pngChunks(std::string_view(reinterpret_cast<const char*>(m_bytes.data()), m_bytes.size()));
    }
    static std::vector<std::string> types(const std::vector<PngChunk>& chunks) {
        std::vector<std::string> out;
        for (const auto& chunk : chunks) out.push_back(chunk.type);
        return out;
    }
    // Feeds frames as the encoder does.
    void feed(const std::vector<std::pair<QRgb, int>>& frames, int end) {
        APNGWriter& writer = make();
        for (const auto& [colour, at] : frames) {
            auto chunks = frameChunks(colour);
            if (writer.pending) {
                ASSERT_TRUE(writer.writeFrame(writer.pending->chunks, std::max(1, at - writer.pending->at)));
            }
            writer.pending = APNGWriter::Pending{.chunks = std::move(chunks), .at = at};
        }
        ASSERT_TRUE(writer.finish(end).has_value());
    }

    std::vector<std::uint8_t> m_bytes;
    MemorySink* m_sink = nullptr;
    std::unique_ptr<APNGWriter> m_writer;
};

TEST_F(APNGWriterTest, PngChunksStartWithTheHeaderAndHoldImageData) {
    const auto chunks = frameChunks(qRgb(1, 2, 3));
    ASSERT_FALSE(chunks.empty());
    EXPECT_EQ(chunks.front().type, "IHDR");
    EXPECT_EQ(chunks.back().type, "IEND");
    EXPECT_TRUE(std::ranges::any_of(chunks, [](const auto& c) { return c.type == "IDAT"; }));
    EXPECT_FALSE(APNGWriter::pngChunks(nullptr, 24, 6, 4).has_value());
}

TEST_F(APNGWriterTest, OneFrameFile) {
    feed({{qRgb(200, 10, 10), 0}}, 30);
    const auto all = chunks();
    const auto names = types(all);
    ASSERT_GE(names.size(), 5u);
    EXPECT_EQ(names.front(), "IHDR");
    const auto actl = std::ranges::find(names, "acTL") - names.begin();
    EXPECT_EQ(names[static_cast<std::size_t>(actl) + 1], "fcTL");
    EXPECT_EQ(names[static_cast<std::size_t>(actl) + 2], "IDAT");
    EXPECT_EQ(names.back(), "IEND");
    for (const auto& chunk : all) EXPECT_TRUE(chunk.crcValid) << chunk.type;
    const auto& control = all[static_cast<std::size_t>(actl)];
    EXPECT_EQ(u32be(control.data, 0), 1u) << "frames";
    EXPECT_EQ(u32be(control.data, 4), 0u) << "plays: forever";
    const auto& frame = all[static_cast<std::size_t>(actl) + 1];
    ASSERT_EQ(frame.data.size(), 26u);
    EXPECT_EQ(u32be(frame.data, 0), 0u) << "sequence";
    EXPECT_EQ(u32be(frame.data, 4), 6u);
    EXPECT_EQ(u32be(frame.data, 8), 4u);
    EXPECT_EQ(static_cast<std::uint8_t>(frame.data[20]) << 8 | static_cast<std::uint8_t>(frame.data[21]), 30);
    EXPECT_EQ(static_cast<std::uint8_t>(frame.data[22]) << 8 | static_cast<std::uint8_t>(frame.data[23]), 100);
    EXPECT_TRUE(m_sink->closed);

    // Any PNG reader shows the first frame.
    const QImage shown = QImage::fromData(m_bytes.data(), static_cast<int>(m_bytes.size()), "PNG");
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.pixel(2, 2), qRgb(200, 10, 10));
}

TEST_F(APNGWriterTest, LaterFramesAreNumberedFdatChunksAndDelaysAreClamped) {
    feed({{qRgb(200, 10, 10), 0}, {qRgb(10, 200, 10), 0}, {qRgb(10, 10, 200), 70000}}, 69000);
    const auto all = chunks();
    std::vector<std::uint32_t> sequence;
    std::vector<int> delays;
    std::uint32_t frames = 0;
    for (const auto& chunk : all) {
        EXPECT_TRUE(chunk.crcValid) << chunk.type;
        if (chunk.type == "acTL") frames = u32be(chunk.data, 0);
        if (chunk.type == "fcTL" || chunk.type == "fdAT") sequence.push_back(u32be(chunk.data, 0));
        if (chunk.type == "fcTL")
            delays.push_back(static_cast<std::uint8_t>(chunk.data[20]) << 8 | static_cast<std::uint8_t>(chunk.data[21]));
    }
    EXPECT_EQ(frames, 3u);
    ASSERT_EQ(sequence.size(), 5u) << "fcTL, IDAT, fcTL, fdAT, fcTL, fdAT";
    for (std::size_t i = 0; i < sequence.size(); ++i) EXPECT_EQ(sequence[i], i);
    EXPECT_EQ(delays, (std::vector<int>{1, 65535, 1}))
        << "same time → 1, 70,000 → 65535, an end before the last frame → 1";
}

TEST_F(APNGWriterTest, FrameCountIsRewrittenInPlace) {
    APNGWriter& writer = make();
    ASSERT_TRUE(writer.writeFrame(frameChunks(qRgb(1, 1, 1)), 10));
    const auto placeholder = chunks();
    const auto actl = std::ranges::find_if(placeholder, [](const auto& c) { return c.type == "acTL"; });
    ASSERT_NE(actl, placeholder.end());
    EXPECT_EQ(u32be(actl->data, 0), 0u);
    writer.pending = APNGWriter::Pending{.chunks = frameChunks(qRgb(2, 2, 2)), .at = 10};
    const std::size_t before = m_bytes.size();
    ASSERT_TRUE(writer.finish(20));
    const auto after = chunks();
    std::size_t chunkBytes = 8;
    for (const auto& chunk : after) chunkBytes += 12 + chunk.data.size();
    EXPECT_EQ(chunkBytes, m_bytes.size()) << "the rewrite ends inside the file: nothing trails IEND";
    const auto rewritten = std::ranges::find_if(after, [](const auto& c) { return c.type == "acTL"; });
    EXPECT_EQ(u32be(rewritten->data, 0), 2u);
    EXPECT_TRUE(rewritten->crcValid);
    EXPECT_EQ(std::ranges::count_if(after, [](const auto& c) { return c.type == "acTL"; }), 1);
    EXPECT_GT(m_bytes.size(), before) << "the second frame and IEND were appended";
    EXPECT_EQ(after.back().type, "IEND");
}

TEST_F(APNGWriterTest, FinishWithoutFramesFails) {
    APNGWriter& writer = make();
    const auto finished = writer.finish(10);
    ASSERT_FALSE(finished.has_value());
    EXPECT_EQ(finished.error().kind, AnimatedImageError::Kind::couldNotEncode);
    EXPECT_FALSE(APNGWriter::create("/nonexistent-folder/a.png", 4, 4).has_value());
}

}  // namespace
