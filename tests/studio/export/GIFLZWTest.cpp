#include "studio/export/GIFLZW.h"

#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "AnimationFiles.h"

namespace {

using testing_support::joinSubBlocks;
using testing_support::lzwDecode;

std::vector<std::uint8_t> encoded(const std::vector<std::uint8_t>& indices, int minimumCodeSize) {
    std::vector<std::uint8_t> out;
    studio::lzwEncode(indices, minimumCodeSize, out);
    return out;
}

std::vector<std::uint8_t> noise(std::size_t count, int colours, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> indices(count);
    for (auto& index : indices) index = static_cast<std::uint8_t>(random() % static_cast<unsigned>(colours));
    return indices;
}

TEST(GIFLZWTest, SmallestStreams) {
    EXPECT_EQ(encoded({0}, 2), (std::vector<std::uint8_t>{0x02, 0x44, 0x01}))
        << "clear 4, index 0 and end 5, three bits each";
    const auto empty = encoded({}, 2);
    std::size_t at = 0;
    const auto data = joinSubBlocks(empty, at);
    const auto decoded = lzwDecode(data, 2);
    EXPECT_TRUE(decoded.sawEnd);
    EXPECT_TRUE(decoded.indices.empty());
    EXPECT_EQ(decoded.codeWidths, (std::vector<int>{3, 3})) << "clear and end only";
}

TEST(GIFLZWTest, CodeSizeGrowsAfterCodesEightAndSixteen) {
    // Index 0 repeated: every new string is one longer, so each emitted code stores one code.
    const std::vector<std::uint8_t> zeros(200, 0);
    const auto out = encoded(zeros, 2);
    std::size_t at = 0;
    const auto decoded = lzwDecode(joinSubBlocks(out, at), 2);
    ASSERT_EQ(decoded.indices, zeros);
    // Codes emitted: clear, then one per stored code 6, 7, 8, ...: the code emitted after
    // code 8 is stored is the first of 4 bits, after 16 the first of 5.
    const std::vector<int>& widths = decoded.codeWidths;
    ASSERT_GT(widths.size(), 14u);
    EXPECT_EQ(widths[0], 3);                     // clear
    EXPECT_EQ(widths[3], 3);                     // emitted, then code 8 stored
    EXPECT_EQ(widths[4], 4);
    EXPECT_EQ(widths[11], 4);                    // emitted, then code 16 stored
    EXPECT_EQ(widths[12], 5);
}

TEST(GIFLZWTest, VariedContentRoundTripsThroughClears) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> indices;
        int minimumCodeSize;
    };
    std::vector<std::uint8_t> stripes;
    for (int i = 0; i < 40000; ++i) stripes.push_back(static_cast<std::uint8_t>((i / 7) % 5));
    const Case cases[] = {
        {"noise of 256 colours", noise(60000, 256, 1), 8},
        {"noise of 4 colours", noise(60000, 4, 2), 2},
        {"stripes", stripes, 3},
        {"a long run", std::vector<std::uint8_t>(100000, 3), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto out = encoded(c.indices, c.minimumCodeSize);
        std::size_t at = 0;
        std::vector<int> lengths;
        const auto data = joinSubBlocks(out, at, &lengths);
        EXPECT_EQ(at, out.size()) << "no closing block: the frame writer adds it";
        for (std::size_t i = 0; i + 1 < lengths.size(); ++i) EXPECT_EQ(lengths[i], 255);
        const auto decoded = lzwDecode(data, c.minimumCodeSize);
        EXPECT_TRUE(decoded.sawEnd);
        EXPECT_EQ(decoded.indices, c.indices);
        if (std::string_view(c.name).starts_with("noise")) {
            ASSERT_FALSE(decoded.clearWidths.empty()) << "the dictionary fills";
            for (int width : decoded.clearWidths) EXPECT_EQ(width, 12);
        }
    }
}

TEST(GIFLZWTest, ReadersFindTheEndCodeAtTheWidthTheyExpect) {
    // When the last string stored fills the current width, a reader reads the end code one bit
    // wider; written narrower, it can run past the data when the code ends on a byte boundary.
    const auto source = noise(400, 4, 4);
    for (std::size_t n = 1; n <= source.size(); ++n) {
        const std::vector<std::uint8_t> indices(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(n));
        const auto out = encoded(indices, 2);
        std::size_t at = 0;
        const auto decoded = lzwDecode(joinSubBlocks(out, at), 2);
        ASSERT_TRUE(decoded.sawEnd) << n << " indices";
        ASSERT_EQ(decoded.indices, indices);
    }
}

TEST(GIFLZWTest, SubBlocksHoldAtMost255Bytes) {
    // Grow the input one index at a time until the packed stream is exactly 256 and 510 bytes.
    const auto source = noise(2000, 256, 3);
    std::vector<std::vector<int>> found(2);
    const std::size_t targets[] = {256, 510};
    for (std::size_t n = 1; n <= source.size(); ++n) {
        const std::vector<std::uint8_t> indices(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(n));
        const auto out = encoded(indices, 8);
        std::size_t at = 0;
        std::vector<int> lengths;
        const auto data = joinSubBlocks(out, at, &lengths);
        for (std::size_t t = 0; t < 2; ++t) {
            if (data.size() == targets[t] && found[t].empty()) found[t] = lengths;
        }
    }
    EXPECT_EQ(found[0], (std::vector<int>{255, 1}));
    EXPECT_EQ(found[1], (std::vector<int>{255, 255}));
}

}  // namespace
