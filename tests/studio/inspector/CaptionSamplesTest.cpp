// The small caption views: the sample moments of the presets, the swatches' marks and clicks,
// when an empty state offers its button, and reference pictures of the style tiles and look
// cards in light and dark.

#include <gtest/gtest.h>

#include <QAccessible>

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "WidgetInput.h"
#include "annotation/editor/view/tool/HostToolPage.h"
#include "studio/captions/CaptionBarStyle.h"
#include "studio/inspector/CaptionSamples.h"
#include "studio/inspector/StudioCaptionsRules.h"
#include "studio/inspector/StudioEmptyState.h"
#include "support/QtTestApplication.h"
#include "ui/DesignTokens.h"
#include "WidgetReferencePictures.h"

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

// The look cards' shadows are soft: under the bold words and under the glass panel the shade
// fades out over several rows instead of stopping at a hard edge.
TEST(CaptionSamplesTest, LookCardsCastSoftShadows) {
    testing_support::ensureApplication();
    for (const SubtitleLook look : {SubtitleLook::bold, SubtitleLook::glass}) {
        SCOPED_TRACE(static_cast<int>(look));
        QImage image(140, 60, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            paintCaptionLookSample(painter, QRectF(0, 0, 140, 60), SubtitleBarStyle{}, look);
        }
        // The lowest row with a dark pixel, then how many rows below it are still shaded.
        const auto darkest = [&](int y) {
            int least = 255;
            for (int x = 0; x < image.width(); ++x) least = std::min(least, qGray(image.pixel(x, y)));
            return least;
        };
        int lowestDark = -1;
        for (int y = 0; y < image.height(); ++y) {
            if (darkest(y) < 128) lowestDark = y;
        }
        ASSERT_GE(lowestDark, 0);
        int shaded = 0;
        while (lowestDark + shaded + 1 < image.height() && darkest(lowestDark + shaded + 1) < 255) ++shaded;
        EXPECT_GE(shaded, 4) << "the shadow ends at a hard edge";
    }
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

    // Each swatch is a button of its own for a screen reader, named by its colour.
    QAccessibleInterface* cells = QAccessible::queryAccessibleInterface(&swatches);
    ASSERT_EQ(cells->childCount(), static_cast<int>(kCaptionSwatchColors.size()));
    EXPECT_EQ(cells->child(4)->text(QAccessible::Name), QString::fromStdString(title(SubtitleColor::pink)));
    EXPECT_TRUE(cells->child(4)->state().selected);
    cells->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(chosen.back(), SubtitleColor::yellow);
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
    // An extra (the captions' language picker) keeps the same 2 points of its own above it as
    // the button does.
    const auto gapsOf = [](StudioEmptyState& state, QWidget* extra) {
        state.resize(320, state.sizeHint().height());
        state.show();
        testing_support::processEventsUntil([&] { return state.isVisible(); });
        QLabel* detail = nullptr;
        for (QLabel* label : state.findChildren<QLabel*>()) {
            if (label->text() == "d") detail = label;
        }
        const QWidget* button = state.actionButton();
        const int first = (extra ? extra : button)->geometry().top() - detail->geometry().bottom();
        const int second = extra ? button->geometry().top() - extra->geometry().bottom() : first;
        return std::pair{first, second};
    };
    const int plain = gapsOf(both, nullptr).first;
    StudioEmptyState withExtra(
        {.symbol = "keyboard", .title = "t", .detail = "d", .actionTitle = "Go", .action = [] {}});
    auto* extra = new QLabel("extra");
    withExtra.addExtra(extra);
    EXPECT_EQ(gapsOf(withExtra, extra), (std::pair{plain, plain}));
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

// The Captions section's two grids over one still: the five style tiles in three columns and
// the eight look cards in two, "Pop" and its look "Outline" chosen. The samples are frozen at
// their presets' moments, so the pictures hold still.
TEST(CaptionSamplesTest, ReferencePicturesOfTheStyleTilesAndLookCards) {
    testing_support::ensureApplication();
    // A recording's still: the editors' generated page (a title band, three coloured boxes,
    // lines of text).
    const QImage still = host_tool::samplePage().scaled(480, 300);
    SubtitleBarStyle style;
    applyPreset(style, SubtitlePreset::pop);
    for (const ui::Appearance appearance : {ui::Appearance::light, ui::Appearance::dark}) {
        ui::setAppAppearance(appearance);
        const std::string tone = appearance == ui::Appearance::light ? "light" : "dark";
        QWidget block;
        block.setAutoFillBackground(true);
        QPalette palette = block.palette();
        palette.setColor(QPalette::Window, ui::tokens::cardBackground.resolve(appearance));
        block.setPalette(palette);
        auto* column = new QVBoxLayout(&block);
        column->setContentsMargins(8, 8, 8, 8);
        column->setSpacing(14);
        auto* tiles = new QGridLayout;
        tiles->setHorizontalSpacing(8);
        tiles->setVerticalSpacing(8);
        for (std::size_t i = 0; i < kCaptionPresets.size(); ++i) {
            auto* tile = new CaptionPresetTile(kCaptionPresets[i]);
            tile->setSample(style, still);
            tile->setSelected(kCaptionPresets[i] == style.preset);
            tiles->addWidget(tile, static_cast<int>(i / 3), static_cast<int>(i % 3));
        }
        for (int c = 0; c < 3; ++c) tiles->setColumnStretch(c, 1);
        column->addLayout(tiles);
        auto* cards = new QGridLayout;
        cards->setHorizontalSpacing(8);
        cards->setVerticalSpacing(10);
        for (std::size_t i = 0; i < kCaptionLookCards.size(); ++i) {
            auto* card = new CaptionLookCard(kCaptionLookCards[i]);
            card->setSample(style, still);
            card->setSelected(kCaptionLookCards[i] == style.look);
            cards->addWidget(card, static_cast<int>(i / 2), static_cast<int>(i % 2));
        }
        cards->setColumnStretch(0, 1);
        cards->setColumnStretch(1, 1);
        column->addLayout(cards);
        block.resize(296 + 16, block.sizeHint().height());
        block.show();
        ASSERT_TRUE(testing_support::processEventsUntil([&] { return block.isVisible(); }));
        QCoreApplication::processEvents();
        // Channels within 8 and at most 0.2 % of the pixels beyond: another chosen look card
        // changes 1.5 % of the picture.
        EXPECT_TRUE(
            matchesWidgetReference(block.grab().toImage(), "caption-tiles-" + tone, 8, 0.002));
    }
    ui::setAppAppearance(ui::Appearance::light);
}

}  // namespace
}  // namespace studio::testing
