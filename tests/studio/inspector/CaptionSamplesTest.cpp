// The small caption views: the sample moments of the presets, the swatches' marks and clicks,
// and when an empty state offers its button.

#include <gtest/gtest.h>

#include <QLabel>

#include "WidgetInput.h"
#include "studio/captions/CaptionBarStyle.h"
#include "studio/inspector/CaptionSamples.h"
#include "studio/inspector/StudioEmptyState.h"
#include "support/QtTestApplication.h"

namespace studio::testing {
namespace {

TEST(CaptionSamplesTest, PresetSamplesShowTheirTellingMoment) {
    struct Case {
        SubtitlePreset preset;
        std::optional<std::size_t> active;
        std::size_t spoken;
    };
    for (const Case& c : std::vector<Case>{{SubtitlePreset::classic, std::nullopt, 2},
                                           {SubtitlePreset::karaoke, 0, 1},
                                           {SubtitlePreset::highlight, 1, 2},
                                           {SubtitlePreset::pop, 1, 2},
                                           {SubtitlePreset::minimal, std::nullopt, 2}}) {
        const KaraokeTimeline::Line line = captionSampleLine(c.preset);
        EXPECT_EQ(line.words, (std::vector<std::string>{"Hello", "there"}));
        EXPECT_EQ(line.activeIndex, c.active);
        EXPECT_EQ(line.spokenCount, c.spoken);
    }
    EXPECT_EQ(captionSampleLine(SubtitlePreset::pop).wordAges, (std::vector<double>{1.0, 0.05}));

    // Karaoke: the spoken word lit, the next still faint; highlight: a pill behind "there".
    SubtitleBarStyle style;
    applyPreset(style, SubtitlePreset::karaoke);
    const auto karaoke = wordStates(style, captionSampleLine(SubtitlePreset::karaoke));
    EXPECT_EQ(karaoke[0].color, resolvedHighlightColor(style));
    EXPECT_DOUBLE_EQ(karaoke[1].color.alpha, 0.55);
    applyPreset(style, SubtitlePreset::highlight);
    const auto highlight = wordStates(style, captionSampleLine(SubtitlePreset::highlight));
    EXPECT_FALSE(highlight[0].pill);
    EXPECT_TRUE(highlight[1].pill);
}

TEST(CaptionSamplesTest, SwatchMarksReadOnTheirColourAndAClickChooses) {
    testing_support::ensureApplication();
    EXPECT_EQ(CaptionSwatches::contrastColor(captionColors::white), (CaptionColor{0, 0, 0, 1}));
    EXPECT_EQ(CaptionSwatches::contrastColor(captionColors::ink), (CaptionColor{1, 1, 1, 1}));
    EXPECT_EQ(CaptionSwatches::contrastColor(*swatchColor(SubtitleColor::yellow)),
              (CaptionColor{0, 0, 0, 1}));

    CaptionSwatches swatches;
    swatches.resize(swatches.sizeHint());
    std::vector<SubtitleColor> chosen;
    swatches.onSelect = [&](SubtitleColor color) { chosen.push_back(color); };
    clickWidget(&swatches, {}, swatches.swatchRect(4).center().toPoint());
    clickWidget(&swatches, {},
                QPoint(static_cast<int>(swatches.swatchRect(1).right()) + 3, 8));  // between dots
    EXPECT_EQ(chosen, std::vector<SubtitleColor>{SubtitleColor::pink});
    EXPECT_EQ(swatches.selection(), SubtitleColor::pink);
}

TEST(CaptionSamplesTest, AnEmptyStateOffersItsButtonOnlyWithATitleAndAnAction) {
    testing_support::ensureApplication();
    int runs = 0;
    StudioEmptyState both(
        {.symbol = "keyboard", .title = "t", .detail = "d", .actionTitle = "Go", .action = [&] {
             ++runs;
         }});
    ASSERT_NE(both.actionButton(), nullptr);
    both.actionButton()->click();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(
        StudioEmptyState({.symbol = "keyboard", .title = "t", .detail = "d", .actionTitle = "Go"})
            .actionButton(),
        nullptr);
    EXPECT_EQ(StudioEmptyState({.symbol = "keyboard", .title = "t", .detail = "d", .action = [] {}})
                  .actionButton(),
              nullptr);
    // Captions hear the microphone alone: a recording of the system sound only is told so.
    for (const CaptionsVoice voice : {CaptionsVoice::none, CaptionsVoice::systemSoundOnly}) {
        StudioEmptyState* noVoice = makeStudioCaptionsEmptyState(voice, [] {}, nullptr);
        EXPECT_EQ(noVoice->actionButton(), nullptr);
        bool says = false;
        for (const QLabel* label : noVoice->findChildren<QLabel*>()) {
            says = says || label->text().contains("not the system sound");
        }
        EXPECT_EQ(says, voice == CaptionsVoice::systemSoundOnly);
        delete noVoice;
    }
}

}  // namespace
}  // namespace studio::testing
