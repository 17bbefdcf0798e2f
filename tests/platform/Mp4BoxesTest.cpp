// The box scan that finds where a cut-off MP4/MOV file stops being whole.
#include "platform/linux/Mp4Boxes.h"

#include <string>

#include <gtest/gtest.h>

#include "support/TempStorage.h"

namespace {

// A box of `size` bytes in all (header included) with a 32-bit size field.
std::string box(const char* type, std::uint32_t size)
{
    std::string bytes{char(size >> 24), char(size >> 16), char(size >> 8), char(size)};
    bytes += type;
    bytes.resize(size, '\0');
    return bytes;
}

// A box with the 64-bit size that follows the type when the 32-bit field says 1.
std::string largeBox(const char* type, std::uint64_t size)
{
    std::string bytes{0, 0, 0, 1};
    bytes += type;
    for (int shift = 56; shift >= 0; shift -= 8)
        bytes += char(size >> shift);
    bytes.resize(size, '\0');
    return bytes;
}

class Mp4BoxesTest : public testing_support::TempStorage {};

TEST_F(Mp4BoxesTest, EndOfWholeBoxes)
{
    const std::string whole = box("ftyp", 24) + box("moov", 40) + box("moof", 32);
    struct Case {
        const char* name;
        std::string bytes;
        std::int64_t end;
    };
    const Case cases[] = {
        {"all whole", whole, 96},
        {"last box cut inside its body", whole.substr(0, 80), 64},
        {"last box cut inside its header", whole.substr(0, 68), 64},
        {"64-bit size", box("ftyp", 24) + largeBox("mdat", 40), 64},
        {"size 0 runs to the end of the file", box("ftyp", 24) + std::string{0, 0, 0, 0} + "mdat"
                                                   + std::string(20, 'x'), 52},
        // A size below the header's own length can't be stepped over.
        {"impossible size", box("ftyp", 24) + std::string{0, 0, 0, 4} + "free", 24},
        {"not boxes at all", "just some words, no boxes", 0},
        {"whole boxes, then text", box("ftyp", 24) + "\x01\x02\x03\x04\x05\x06\x07\x08", 24},
        {"empty", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(root() / "movie.mp4", c.bytes);
        EXPECT_EQ(platform::endOfWholeBoxes(root() / "movie.mp4"), c.end);
    }
    EXPECT_EQ(platform::endOfWholeBoxes(root() / "missing.mp4"), 0);
}

}  // namespace
