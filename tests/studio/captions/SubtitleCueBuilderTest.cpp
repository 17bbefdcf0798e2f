#include "studio/captions/SubtitleCueBuilder.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using studio::makeCues;
using studio::RecordingTranscriptWord;

struct Expected {
    std::string text;
    double start;
    double end;
};

struct Case {
    const char* name;
    std::vector<RecordingTranscriptWord> words;
    std::vector<Expected> cues;
};

const std::string k40(40, 'a');

TEST(SubtitleCueBuilder, BuildsLinesFromWords) {
    const Case cases[] = {
        {"no words", {}, {}},
        {"one short word shows 0.8 s", {{"Hi", 1.0, 1.2}}, {{"Hi", 1.0, 1.8}}},
        {"short sentence end does not cut", {{"Hi.", 0.0, 0.3}, {" there", 0.4, 0.7}}, {{"Hi. there", 0.0, 0.8}}},
        {"long sentence end cuts",
         {{"This is a sentence.", 0.0, 1.5}, {" Next", 1.6, 1.9}},
         {{"This is a sentence.", 0.0, 1.5}, {"Next", 1.6, 2.4}}},
        {"42 characters stay one line", {{k40, 0, 1}, {" ab", 1.1, 1.2}}, {{k40 + " ab", 0, 1.2}}},
        {"43 characters cut", {{k40, 0, 1}, {" abc", 1.1, 1.2}}, {{k40, 0, 1}, {"abc", 1.1, 1.9}}},
        {"gap of exactly 0.9 keeps", {{"a", 0, 0.5}, {" b", 1.4, 1.5}}, {{"a b", 0, 1.5}}},
        {"gap above 0.9 cuts", {{"a", 0, 0.5}, {" b", 1.45, 1.5}}, {{"a", 0, 0.8}, {"b", 1.45, 2.25}}},
        {"span of 4 keeps", {{"a", 0, 0.5}, {" b", 1.0, 4.0}}, {{"a b", 0, 4.0}}},
        {"span above 4 cuts", {{"a", 0, 0.5}, {" b", 1.0, 4.1}}, {{"a", 0, 0.8}, {"b", 1.0, 4.1}}},
        {"white space alone makes nothing", {{"   ", 0, 0.5}}, {}},
        {"characters, not bytes", {{std::string(40, 'a'), 0, 1}, {" é👍", 1.1, 1.2}}, {{std::string(40, 'a') + " é👍", 0, 1.2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto cues = makeCues(c.words);
        ASSERT_EQ(cues.size(), c.cues.size());
        for (std::size_t i = 0; i < cues.size(); ++i) {
            EXPECT_EQ(cues[i].text, c.cues[i].text);
            EXPECT_DOUBLE_EQ(cues[i].start, c.cues[i].start);
            EXPECT_DOUBLE_EQ(cues[i].end, c.cues[i].end);
        }
    }
}

TEST(SubtitleCueBuilder, CountsGraphemeClusters) {
    EXPECT_EQ(studio::characterCount("e\xCC\x81"), 1u);  // e + combining acute
    EXPECT_EQ(studio::characterCount("👍🏽a"), 2u);
    EXPECT_EQ(studio::trimmed("\t\u00A0 a b \n", true), "a b");
    EXPECT_EQ(studio::trimmed(" a \n", false), "a \n");
}

}  // namespace
