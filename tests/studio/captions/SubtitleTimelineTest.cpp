#include "studio/captions/SubtitleTimeline.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "studio/captions/KaraokeTimeline.h"

namespace {

using studio::KaraokeTimeline;
using studio::RecordingSubtitleCue;
using studio::RecordingTranscriptWord;
using studio::SubtitleTimeline;

RecordingSubtitleCue subtitleCue(double start, double end, std::string text) {
    RecordingSubtitleCue c;
    c.start = start;
    c.end = end;
    c.text = std::move(text);
    return c;
}

constexpr double kOpenEnd = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(SubtitleTimeline, BridgesShortPausesOnly) {
    const SubtitleTimeline close({subtitleCue(0, 1, "A"), subtitleCue(1.5, 2, "B")});
    EXPECT_EQ(close.cueIndex(1.2), 0u);
    EXPECT_EQ(close.remainingTime(1.2), kOpenEnd);
    EXPECT_EQ(close.cueIndex(1.5), 1u);
    EXPECT_EQ(close.cueIndex(2.0), std::nullopt);  // exactly at the end, nothing follows

    const SubtitleTimeline apart({subtitleCue(1.7, 2, "B"), subtitleCue(0, 1, "A")});
    EXPECT_EQ(apart.cueIndex(1.2), std::nullopt);
    EXPECT_EQ(apart.remainingTime(0.5), 0.5);
    EXPECT_EQ(apart.cueIndex(-1), std::nullopt);
    EXPECT_EQ(apart.cueIndex(kNaN), std::nullopt);
    EXPECT_EQ(apart.remainingTime(kNaN), std::nullopt);
    EXPECT_EQ(apart.cueIndex(kOpenEnd), std::nullopt);
}

TEST(SubtitleTimeline, DropsUnshowableCuesAndKeepsOrderOfEqualStarts) {
    const SubtitleTimeline timeline({subtitleCue(0, 1, ""), subtitleCue(kNaN, 1, "x"), subtitleCue(-kOpenEnd, 1, "x"), subtitleCue(2, 2, "x"),
                                     subtitleCue(3, 4, "first"), subtitleCue(3, 5, "second"), subtitleCue(0, 1, " ")});
    ASSERT_EQ(timeline.cues().size(), 3u);
    EXPECT_EQ(timeline.cues()[0].text, " ");
    EXPECT_EQ(timeline.cues()[1].text, "first");
    EXPECT_EQ(timeline.cues()[2].text, "second");
}

TEST(KaraokeTimeline, SpreadsTokensOverHeardWords) {
    const KaraokeTimeline timeline({subtitleCue(0, 3, "one two three four")},
                                   {RecordingTranscriptWord{"one", 0.0, 0.5}, RecordingTranscriptWord{"two", 1.0, 1.5}});
    const auto early = timeline.line(0.2);
    ASSERT_TRUE(early);
    EXPECT_EQ(early->words, (std::vector<std::string>{"one", "two", "three", "four"}));
    EXPECT_EQ(early->activeIndex, 1u);  // tokens 0 and 1 share the first word
    EXPECT_EQ(early->spokenCount, 2u);

    const auto at = timeline.line(1.2);
    EXPECT_EQ(at->spokenCount, 4u);
    EXPECT_EQ(at->activeIndex, 3u);
    EXPECT_EQ(at->wordAges, (std::vector<double>{1.2, 1.2, 1.2 - 1.0, 1.2 - 1.0}));
    EXPECT_EQ(timeline.line(1.75)->activeIndex, 3u);  // a quarter second after its end
    const auto late = timeline.line(1.8);
    EXPECT_EQ(late->activeIndex, std::nullopt);
    EXPECT_EQ(late->spokenCount, 4u);
    EXPECT_EQ(timeline.line(3.0), std::nullopt);
    EXPECT_EQ(timeline.line(kNaN), std::nullopt);
}

TEST(KaraokeTimeline, AssignsWordsWithAMillisecondTolerance) {
    const KaraokeTimeline timeline({subtitleCue(0, 1, "a"), subtitleCue(1, 2, "b"), subtitleCue(2, 3, "")},
                                   {RecordingTranscriptWord{"a", 0.1, 0.2}, RecordingTranscriptWord{"b", 0.9995, 1.2},
                                    RecordingTranscriptWord{"c", 2.1, 2.2}});
    EXPECT_EQ(timeline.line(0.5)->spokenCount, 1u);
    const auto second = timeline.line(1.1);
    EXPECT_EQ(second->words, std::vector<std::string>{"b"});
    EXPECT_EQ(second->wordAges[0], 1.1 - 0.9995);
    EXPECT_EQ(timeline.line(2.5), std::nullopt);  // no tokens, no line
    EXPECT_EQ(KaraokeTimeline({}, {RecordingTranscriptWord{"a", 0, 1}}).line(0.5), std::nullopt);
}

}  // namespace
