#include "studio/audio/RecordingSpeechRanges.h"

#include <gtest/gtest.h>

#include "studio/document/RecordingClipSegment.h"

namespace studio {
namespace {

using namespace RecordingSpeechRanges;

// An envelope of `seconds` at a noise value with louder stretches.
std::vector<float> envelope(double seconds, std::vector<TimeRange> loud)
{
    std::vector<float> values(std::size_t(seconds / windowSeconds + 0.5), 0.002f);
    for (const auto& range : loud) {
        for (auto i = std::size_t(range.lower / windowSeconds + 0.5); i < std::size_t(range.upper / windowSeconds + 0.5); ++i)
            values[i] = 0.2f;
    }
    return values;
}

TEST(RecordingSpeechRangesTest, RunsMergedAndShortOnesDropped)
{
    struct Case {
        const char* name;
        std::vector<float> envelope;
        std::vector<TimeRange> ranges;
    };
    const Case cases[] = {
        {"silence", envelope(5, {}), {}},
        {"nothing", {}, {}},
        {"a lone 0.2 s word is dropped", envelope(5, {{1, 1.2}}), {}},
        {"two words 0.5 s apart merge", envelope(5, {{1, 1.2}, {1.7, 1.9}}), {{1, 1.9}}},
        {"gaps of 0.6 s split", envelope(5, {{1, 1.5}, {2.1, 2.6}}), {{1, 1.5}, {2.1, 2.6}}},
        {"speech to the end", envelope(3, {{2, 3}}), {{2, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = speechRanges(c.envelope);
        ASSERT_EQ(found.size(), c.ranges.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_NEAR(found[i].lower, c.ranges[i].lower, 1e-9);
            EXPECT_NEAR(found[i].upper, c.ranges[i].upper, 1e-9);
        }
    }
}

TEST(RecordingSpeechRangesTest, EnvelopeWindowsCrossBuffers)
{
    EnvelopeBuilder builder;
    const std::vector<float> half(400, 0.5f);
    builder.add(half);
    EXPECT_TRUE(builder.envelope().empty());
    builder.add(half);
    builder.add(std::vector<float>(799, 1.0f));  // an incomplete last window
    ASSERT_EQ(builder.envelope().size(), 1u);
    EXPECT_FLOAT_EQ(builder.envelope()[0], 0.5f);
}

TEST(RecordingSpeechRangesTest, RangesFollowCutsAndSpeed)
{
    RecordingClipTimeline timeline;
    timeline.segments = {RecordingClipSegment::make(0, 5), RecordingClipSegment::make(10, 20, 2)};
    const TimeRange speech[] = {{12, 14}, {3, 11}, {6, 8}};
    const auto mapped = timeline.editorRanges(speech);
    ASSERT_EQ(mapped.ranges.size(), 3u);
    EXPECT_EQ(mapped.ranges[0], (TimeRange{3, 5}));  // the part before the cut
    EXPECT_EQ(mapped.ranges[1], (TimeRange{6, 7}));
    EXPECT_EQ(mapped.ranges[2], (TimeRange{5, 5.5}));  // the part after it
    EXPECT_DOUBLE_EQ(mapped.duration, 10);
}

}  // namespace
}  // namespace studio
