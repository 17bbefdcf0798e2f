// Caption texts after a cut by text: which cues are rewritten, which words a cue's window
// takes, and which of them still play.

#include <gtest/gtest.h>

#include "studio/captions/TranscriptCuts.h"

namespace studio {
namespace {

RecordingSubtitleCue cue(double start, double end, std::string text) {
    return RecordingSubtitleCue{.start = start, .end = end, .text = std::move(text)};
}

RecordingClipSegment segment(double start, double end) { return RecordingClipSegment::make(start, end); }

const std::vector<RecordingTranscriptWord> kHelloThereFriend{
    {"Hello ", 0.0, 0.4}, {"there ", 0.5, 0.9}, {"friend", 1.0, 1.3}};

TEST(CaptionCuesAfterCut, TheCutMiddleWordLeavesItsCueAndTheRestKeepsItsSpacing) {
    const std::vector cues{cue(0, 1.3, "Hello there friend")};
    const std::vector<TimeRange> removed{{0.45, 0.95}};
    const std::vector segments{segment(0, 0.45), segment(0.95, 1.3)};
    const auto after = captionCuesAfterCut(cues, kHelloThereFriend, removed, segments);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].text, "Hello friend");
    EXPECT_EQ(after[0].id, cues[0].id);
    EXPECT_EQ(after[0].start, 0);
    EXPECT_EQ(after[0].end, 1.3);
}

TEST(CaptionCuesAfterCut, OnlyCuesOverlappingACutAreRewritten) {
    const TimeRange removed{0.45, 0.95};
    const std::vector segments{segment(0, 0.45), segment(0.95, 3)};
    struct Case {
        const char* name;
        RecordingSubtitleCue cue;
        std::string text;
    };
    const std::vector<Case> cases{
        // Ending where the cut begins is not overlapping: the text stays as it was.
        {"touching", cue(0, 0.45, "as it was"), "as it was"},
        {"overlapping", cue(0, 0.5, "as it was"), "Hello friend"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(captionCuesAfterCut({c.cue}, kHelloThereFriend, std::span(&removed, 1), segments)[0].text, c.text);
    }
}

TEST(CaptionCuesAfterCut, WindowsRunFromJustBeforeACueToJustBeforeTheNext) {
    const std::vector<RecordingTranscriptWord> words{{"early ", 0.9995, 1.2}, {"late", 1.9995, 2.2}};
    // Given out of order: windows follow the cues' starts, not their places in the list.
    const std::vector cues{cue(2, 3, "b"), cue(1, 2, "a")};
    const TimeRange removed{1.5, 1.6};
    const std::vector segments{segment(0, 1.5), segment(1.6, 5)};
    const auto after = captionCuesAfterCut(cues, words, std::span(&removed, 1), segments);
    EXPECT_EQ(after[1].text, "early");  // 0.0005 s before its cue still counts
    EXPECT_EQ(after[0].text, "b");      // untouched by the cut
    const TimeRange both{1.5, 2.1};
    const auto rewritten = captionCuesAfterCut(cues, words, std::span(&both, 1), std::vector{segment(0, 5)});
    EXPECT_EQ(rewritten[1].text, "early");  // "late" starts after 1.999: the next cue's
    EXPECT_EQ(rewritten[0].text, "late");
}

TEST(CaptionCuesAfterCut, ACueWithEveryWordCutStaysWithNoText) {
    const std::vector cues{cue(0, 1.3, "Hello there friend"), cue(2, 3, "later")};
    const TimeRange removed{0, 1.35};
    const auto after = captionCuesAfterCut(cues, kHelloThereFriend, std::span(&removed, 1), std::vector{segment(1.35, 3)});
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].text, "");
    EXPECT_EQ(after[1].text, "later");
    // No words or no cues: nothing to rewrite.
    EXPECT_EQ(captionCuesAfterCut(cues, {}, std::span(&removed, 1), {}), cues);
}

}  // namespace
}  // namespace studio
