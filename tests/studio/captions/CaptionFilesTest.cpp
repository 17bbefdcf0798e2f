#include "studio/captions/RecordingCaptionFile.h"

#include <limits>

#include <gtest/gtest.h>

#include "studio/captions/TranscriptCuts.h"

namespace {

using namespace studio;

RecordingSubtitleCue cue(double start, double end, std::string text) {
    RecordingSubtitleCue c;
    c.start = start;
    c.end = end;
    c.text = std::move(text);
    return c;
}

TEST(RecordingCaptionFile, WritesExactSrtAndWebVtt) {
    const auto whole = RecordingClipTimeline::wholeSource(10);
    const std::vector cues{cue(1.0, 2.5, "Hello")};
    EXPECT_EQ(captionFileText(cues, whole, RecordingCaptionFile::srt), "1\n00:00:01,000 --> 00:00:02,500\nHello\n");
    EXPECT_EQ(captionFileText(cues, whole, RecordingCaptionFile::vtt), "WEBVTT\n\n00:00:01.000 --> 00:00:02.500\nHello\n");
    EXPECT_EQ(captionFileText({}, whole, RecordingCaptionFile::srt), "");
    EXPECT_EQ(captionFileText({}, whole, RecordingCaptionFile::vtt), "WEBVTT\n");
}

TEST(RecordingCaptionFile, CarriesCuesThroughCuts) {
    RecordingClipTimeline clip;
    clip.segments = {RecordingClipSegment::make(0, 2), RecordingClipSegment::make(3, 10)};
    const std::vector cues{cue(1.5, 3.5, "split"), cue(2.1, 2.9, "cut away"), cue(4.0, 4.19, "short"),
                           cue(5.0, 5.2, "just enough"), cue(6, 7, " \n "), cue(8, 9, " last\n")};
    EXPECT_EQ(captionFileText(cues, clip, RecordingCaptionFile::srt),
              "1\n00:00:01,500 --> 00:00:02,000\nsplit\n\n"
              "2\n00:00:02,000 --> 00:00:02,500\nsplit\n\n"
              "3\n00:00:04,000 --> 00:00:04,200\njust enough\n\n"
              "4\n00:00:07,000 --> 00:00:08,000\nlast\n");
}

TEST(RecordingCaptionFile, TimestampsRoundToMilliseconds) {
    struct Case {
        double seconds;
        const char* srt;
    };
    for (const Case c : {Case{0.0005, "00:00:00,001"}, Case{59.9996, "00:01:00,000"}, Case{-3, "00:00:00,000"},
                         Case{std::numeric_limits<double>::quiet_NaN(), "00:00:00,000"},
                         Case{3723.5, "01:02:03,500"}, Case{360000, "100:00:00,000"}}) {
        EXPECT_EQ(captionTimestamp(c.seconds, RecordingCaptionFile::srt), c.srt) << c.seconds;
    }
    EXPECT_EQ(captionTimestamp(3723.5, RecordingCaptionFile::vtt), "01:02:03.500");
}

std::vector<RecordingTranscriptWord> wordsAt(std::initializer_list<std::pair<double, double>> spans) {
    std::vector<RecordingTranscriptWord> words;
    for (const auto& [start, end] : spans) words.push_back(RecordingTranscriptWord{"w", start, end});
    return words;
}

void expectRanges(const std::vector<TimeRange>& actual, std::initializer_list<TimeRange> expected) {
    ASSERT_EQ(actual.size(), expected.size());
    std::size_t i = 0;
    for (const auto& range : expected) {
        EXPECT_NEAR(actual[i].lower, range.lower, 1e-9) << i;
        EXPECT_NEAR(actual[i].upper, range.upper, 1e-9) << i;
        ++i;
    }
}

TEST(TranscriptCuts, FindsFillerWords) {
    for (const char* filler : {"Um,", "Hmm?", "u-m", " uh...", "MHM"}) EXPECT_TRUE(isFillerWord(filler)) << filler;
    for (const char* word : {"umbrella", "uh-huh", "hum", "", "um um"}) EXPECT_FALSE(isFillerWord(word)) << word;
    const std::vector<RecordingTranscriptWord> words{{"So ", 0, 0.3}, {"um, ", 1.0, 1.4}, {"yes", 3.0, 3.2}};
    EXPECT_EQ(fillerWordIndices(words), std::vector<std::size_t>{1});
    expectRanges(fillerCutRanges(words, 5), {{0.88, 1.52}});
}

TEST(TranscriptCuts, TrimsLongPausesKeepingSomeSilence) {
    expectRanges(silenceCutRanges(wordsAt({{2.0, 2.5}, {4.0, 4.4}}), 6.0), {{0.35, 1.65}, {2.85, 3.65}, {4.75, 5.65}});
    expectRanges(silenceCutRanges(wordsAt({{4.0, 4.4}, {2.0, 2.5}}), 6.0), {{0.35, 1.65}, {2.85, 3.65}, {4.75, 5.65}});
    expectRanges(silenceCutRanges(wordsAt({{0, 1.0}, {2.1, 3.0}}), 3.0), {});  // 1.1 s is not above 1.1
    expectRanges(silenceCutRanges(wordsAt({{0, 3.0}, {1.0, 1.5}, {2.0, 5.0}}), 5.0), {});  // overlaps open no gap
    EXPECT_TRUE(silenceCutRanges({}, 5).empty());
    EXPECT_TRUE(silenceCutRanges(wordsAt({{1, 2}}), 0).empty());
}

TEST(TranscriptCuts, CutsWordsWithHalfTheGapAtMost) {
    const auto one = wordsAt({{1.0, 1.4}});
    expectRanges({*cutRange(0, 0, one, 3.0)}, {{0.88, 1.52}});
    const auto pair = wordsAt({{1.00, 1.40}, {1.46, 1.80}});
    expectRanges({*cutRange(1, 1, pair, 3.0)}, {{1.43, 1.92}});
    expectRanges({*cutRange(0, 0, wordsAt({{0.05, 0.5}}), 3.0)}, {{0.025, 0.62}});
    expectRanges({*cutRange(1, 1, wordsAt({{0, 1.2}, {1.0, 1.5}}), 3.0)}, {{1.0, 1.62}});  // overlap: no margin before
    EXPECT_FALSE(cutRange(0, 2, pair, 3.0));
}

}  // namespace
