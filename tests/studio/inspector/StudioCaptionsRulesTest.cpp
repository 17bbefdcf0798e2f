// The captions section's decisions: its state, the caption place, the word rows, the automatic
// swatch colours and what the bulk cuts count before and after cuts.

#include <gtest/gtest.h>

#include "studio/captions/CaptionBarStyle.h"
#include "studio/captions/TranscriptCuts.h"
#include "studio/inspector/StudioCaptionsRules.h"

namespace studio {
namespace {

using Kind = RecordingTranscriptionState::Kind;

TEST(StudioCaptionsRulesTest, ATranscriptionUnderWayOrFailedHidesExistingCaptions) {
    struct Case {
        Kind kind;
        bool hasCues;
        StudioCaptionsSectionState state;
    };
    for (const Case& c :
         std::vector<Case>{{Kind::idle, true, StudioCaptionsSectionState::full},
                           {Kind::idle, false, StudioCaptionsSectionState::empty},
                           {Kind::transcribing, true, StudioCaptionsSectionState::transcribing},
                           {Kind::failed, true, StudioCaptionsSectionState::failed},
                           {Kind::failed, false, StudioCaptionsSectionState::failed}}) {
        EXPECT_EQ(
            captionsSectionState({c.kind, "No speech was detected in the narration."}, c.hasCues),
            c.state);
    }
}

TEST(StudioCaptionsRulesTest, PlaceIsReadWithinATolerance) {
    struct Case {
        double position;
        StudioCaptionPlace place;
    };
    for (const Case& c : std::vector<Case>{{0.1, StudioCaptionPlace::top},
                                           {0.1009, StudioCaptionPlace::top},
                                           {0.102, StudioCaptionPlace::bottom},
                                           {0.5004, StudioCaptionPlace::middle},
                                           {0.4991, StudioCaptionPlace::middle},
                                           {0.6, StudioCaptionPlace::bottom},
                                           {0.92, StudioCaptionPlace::bottom},
                                           {0.05, StudioCaptionPlace::bottom}}) {
        EXPECT_EQ(captionPlace(c.position), c.place) << c.position;
    }
    // Writing a place writes its exact value, and reads back as itself.
    for (const StudioCaptionPlace place : kCaptionPlaces)
        EXPECT_EQ(captionPlace(verticalPosition(place)), place);
    EXPECT_EQ(verticalPosition(StudioCaptionPlace::top), 0.1);
}

TEST(StudioCaptionsRulesTest, WordRowsFollowThePresetAndNeedTimedWords) {
    struct Case {
        const char* name;
        SubtitlePreset preset;
        bool lightsWords;
        bool hasWords;
        StudioCaptionWordControls controls;
        bool note;
    };
    const std::vector<Case> cases{
        {"classic shows the switch only",
         SubtitlePreset::classic,
         false,
         true,
         {true, std::nullopt},
         false},
        {"classic lit adds the word colour",
         SubtitlePreset::classic,
         true,
         true,
         {true, "Word colour"},
         false},
        {"karaoke colours the word",
         SubtitlePreset::karaoke,
         false,
         true,
         {false, "Word colour"},
         false},
        {"highlight colours a pill",
         SubtitlePreset::highlight,
         false,
         true,
         {false, "Pill colour"},
         false},
        {"pop colours the word", SubtitlePreset::pop, false, true, {false, "Word colour"}, false},
        {"minimal has neither", SubtitlePreset::minimal, false, true, {false, std::nullopt}, false},
        {"no timed words: no rows, a note for karaoke",
         SubtitlePreset::karaoke,
         false,
         false,
         {},
         true},
        {"no timed words: classic lit gets the note",
         SubtitlePreset::classic,
         true,
         false,
         {},
         true},
        {"no timed words: plain classic gets no note",
         SubtitlePreset::classic,
         false,
         false,
         {},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SubtitleBarStyle style;
        style.preset = c.preset;
        style.highlightsSpokenWord = c.lightsWords;
        EXPECT_EQ(captionWordControls(style, c.hasWords), c.controls);
        EXPECT_EQ(showsStyleNote(style, c.hasWords), c.note);
    }
}

TEST(StudioCaptionsRulesTest, ChoosingPopThenClassicTurnsTheWordSwitchOffAndHidesTheColourRow) {
    SubtitleBarStyle style;
    style.highlightsSpokenWord = true;
    applyPreset(style, SubtitlePreset::pop);
    EXPECT_EQ(style.font, SubtitleFont::rounded);
    applyPreset(style, SubtitlePreset::classic);
    EXPECT_FALSE(style.highlightsSpokenWord);
    EXPECT_EQ(style.font, SubtitleFont::clean);
    EXPECT_EQ(captionWordControls(style, true), (StudioCaptionWordControls{true, std::nullopt}));
}

TEST(StudioCaptionsRulesTest, AutomaticSwatchesByPresetAndLook) {
    struct Case {
        SubtitlePreset preset;
        SubtitleLook look;
        CaptionColor highlight;
        CaptionColor text;
    };
    const CaptionColor blue{0.039, 0.518, 1.0, 1};
    const CaptionColor gold{1.0, 0.88, 0.2, 1};
    const CaptionColor deepBlue{0.106, 0.231, 1.0, 1};
    const CaptionColor yellow{1.0, 0.84, 0.04, 1};
    const CaptionColor ink{0.07, 0.08, 0.10, 1};
    const CaptionColor white{1, 1, 1, 1};
    for (const Case& c :
         std::vector<Case>{{SubtitlePreset::highlight, SubtitleLook::light, blue, ink},
                           {SubtitlePreset::highlight, SubtitleLook::classic, blue, white},
                           {SubtitlePreset::karaoke, SubtitleLook::highlight, gold, white},
                           {SubtitlePreset::minimal, SubtitleLook::light, deepBlue, ink},
                           {SubtitlePreset::classic, SubtitleLook::glass, yellow, white},
                           // Pop takes the colour its text is drawn in.
                           {SubtitlePreset::pop, SubtitleLook::light, ink, ink},
                           {SubtitlePreset::pop, SubtitleLook::outline, white, white}}) {
        SubtitleBarStyle style;
        style.preset = c.preset;
        style.look = c.look;
        EXPECT_EQ(automaticHighlightSwatch(style), c.highlight) << static_cast<int>(c.preset);
        EXPECT_EQ(automaticTextSwatch(style), c.text) << static_cast<int>(c.look);
    }
}

// "So um this works." then a 1.2 s pause, "uh next", a 1.05 s pause and "part", on 10 s.
const std::vector<RecordingTranscriptWord> kWords{
    {"So ", 0.5, 0.9}, {"um ", 1.0, 1.3},   {"this ", 1.4, 1.8}, {"works.", 1.9, 2.4},
    {"uh ", 3.6, 3.8}, {"next ", 3.9, 4.3}, {"part", 5.35, 6.0},
};

RecordingClipTimeline cutOut(std::vector<TimeRange> ranges) {
    const RecordingClipTimeline whole{{RecordingClipSegment{.sourceStart = 0, .sourceEnd = 10}}};
    return RecordingClipTimeline{
        whole.cutting(RecordingClipTimeline::mergedSourceRanges(ranges)).value()};
}

TEST(StudioCaptionsRulesTest, BulkCutsCountOnlyWhatStillPlays) {
    struct Case {
        const char* name;
        RecordingClipTimeline clips;
        std::size_t fillers;
        std::size_t pauses;
    };
    const RecordingClipTimeline whole{{RecordingClipSegment{.sourceStart = 0, .sourceEnd = 10}}};
    const std::vector<Case> cases{
        // The 1.2 s pause after "works." counts, the 1.05 s one before "part" does not; the
        // leading 0.5 s does not, the 4 s after the last word does.
        {"nothing cut", whole, 2, 2},
        {"the fillers cut", cutOut(fillerCutRanges(kWords, 10)), 0, 2},
        {"the pauses cut", cutOut(silenceCutRanges(kWords, 10)), 2, 0},
        {"only the middle of \"um\" cut", cutOut({{1.14, 1.16}}), 1, 2},
        {"part of a pause cut still counts it", cutOut({{2.8, 2.9}}), 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keptFillerWordCount(kWords, c.clips), c.fillers);
        EXPECT_EQ(keptPauseCount(kWords, 10, c.clips), c.pauses);
    }
}

TEST(StudioCaptionsRulesTest, TitlesAndTimes) {
    EXPECT_EQ(cutFillerWordsTitle(1), "Cut 1 Filler Words");
    EXPECT_EQ(cutPausesTitle(2), "Cut 2 Pauses");
    EXPECT_EQ(cutWordsTitle(1), "Cut Word");
    EXPECT_EQ(cutWordsTitle(4), "Cut 4 Words");
    EXPECT_EQ(lookName(SubtitleLook::highlight), "Blue");
    EXPECT_EQ(captionFileMenuTitle(RecordingCaptionFile::srt), "SRT - most video apps");
    struct Case {
        std::optional<double> time;
        const char* label;
    };
    for (const Case& c : std::vector<Case>{{0.0, "0:00"},
                                           {59.5, "1:00"},
                                           {59.49, "0:59"},
                                           {-3.0, "0:00"},
                                           {125.2, "2:05"},
                                           {3700.0, "61:40"},
                                           {std::nullopt, "\u2013:\u2013\u2013"}}) {
        EXPECT_EQ(captionTimeLabel(c.time), c.label);
    }
}

TEST(StudioCaptionsRulesTest, ALineWhoseStartWasCutPlaysFromItsMiddle) {
    const RecordingClipTimeline clips = cutOut({{0, 2}});
    EXPECT_EQ(captionEditorTime(clips, 1.0, 4.0), clips.editorTime(2.5));
    EXPECT_EQ(captionEditorTime(clips, 3.0, 4.0), clips.editorTime(3.0));
    EXPECT_EQ(captionEditorTime(clips, 0.5, 1.5), std::nullopt);
}

}  // namespace
}  // namespace studio
