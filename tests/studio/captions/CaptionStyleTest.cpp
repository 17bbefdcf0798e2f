#include <QGuiApplication>
#include <QFontInfo>
#include <gtest/gtest.h>

#include "studio/captions/CaptionBarStyle.h"
#include "studio/captions/CaptionColors.h"

namespace {

using namespace studio;

TEST(CaptionBarStyle, MetricsFollowCanvasScaleAndLook) {
    struct Case {
        const char* name;
        SubtitleBarStyle style;
        QSizeF canvas;
        SubtitleBarMetrics expected;
    };
    SubtitleBarStyle bold;
    bold.look = SubtitleLook::bold;
    bold.fontScale = 2.0;
    SubtitleBarStyle minimal;
    minimal.preset = SubtitlePreset::minimal;
    minimal.look = SubtitleLook::minimal;
    SubtitleBarStyle glass;
    glass.look = SubtitleLook::glass;
    const Case cases[] = {
        {"default at 1080p", {}, {1920, 1080}, {36.72, 36.72, 22.7664, 20.196}},
        {"bold, scale clamped to 1.8", bold, {1920, 1080}, {82.62, 82.62, 0.62 * 82.62, 0.55 * 82.62}},
        {"tiny canvas raised to 11", {}, {200, 100}, {11, 11, 6.82, 6.05}},
        {"minimal preset and look", minimal, {1920, 1080}, {31.61592, 31.61592, 0.62 * 31.61592, 0.55 * 31.61592}},
        {"glass rounds more", glass, {1920, 1080}, {36.72, 36.72, 22.7664, 20.196 * 1.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto m = metrics(c.style, c.canvas);
        EXPECT_NEAR(m.fontSize, c.expected.fontSize, 1e-9);
        EXPECT_NEAR(m.horizontalPadding, c.expected.horizontalPadding, 1e-9);
        EXPECT_NEAR(m.verticalPadding, c.expected.verticalPadding, 1e-9);
        EXPECT_NEAR(m.cornerRadius, c.expected.cornerRadius, 1e-9);
    }
}

TEST(CaptionBarStyle, PresetsSetTheLookAndUndoPopsFont) {
    SubtitleBarStyle style;
    style.highlightsSpokenWord = true;
    applyPreset(style, SubtitlePreset::pop);
    EXPECT_EQ(style.look, SubtitleLook::outline);
    EXPECT_EQ(style.font, SubtitleFont::rounded);
    EXPECT_FALSE(style.highlightsSpokenWord);
    EXPECT_TRUE(resolvedFont(style, 20).heavy);
    applyPreset(style, SubtitlePreset::classic);
    EXPECT_EQ(style.look, SubtitleLook::classic);
    EXPECT_EQ(style.font, SubtitleFont::clean);
    EXPECT_FALSE(resolvedFont(style, 20).heavy);

    applyPreset(style, SubtitlePreset::pop);
    style.font = SubtitleFont::serif;
    applyPreset(style, SubtitlePreset::classic);
    EXPECT_EQ(style.font, SubtitleFont::serif);
    applyPreset(style, SubtitlePreset::minimal);
    EXPECT_EQ(style.look, SubtitleLook::minimal);
}

TEST(CaptionBarStyle, FontsHaveTheRequestedSizeAndFallBack) {
    int argc = 0;
    QGuiApplication app(argc, nullptr);
    for (const auto font : {SubtitleFont::rounded, SubtitleFont::clean, SubtitleFont::serif, SubtitleFont::modern,
                            SubtitleFont::mono}) {
        const QFont made = makeFont(font, 36.72, true);
        EXPECT_EQ(made.pointSizeF(), 36.72);
        EXPECT_EQ(made.weight(), QFont::ExtraBold);
    }
    EXPECT_EQ(makeFont(SubtitleFont::mono, 20, false).weight(), QFont::DemiBold);
    // The typefaces the build machine's set-up installs.
    for (const auto& [font, family] : {std::pair{SubtitleFont::mono, "DejaVu Sans Mono"}, std::pair{SubtitleFont::clean, "Inter"},
                                       std::pair{SubtitleFont::rounded, "Quicksand"},
                                       std::pair{SubtitleFont::serif, "Noto Serif"},
                                       std::pair{SubtitleFont::modern, "League Spartan"}}) {
        EXPECT_EQ(QFontInfo(makeFont(font, 20, false)).family(), family);
    }
    EXPECT_EQ(subtitleFontFamilies(SubtitleFont::modern).back(), "Inter");  // the default design last
}

TEST(CaptionColors, TextStaysReadableOnTheBar) {
    struct Case {
        SubtitleLook look;
        SubtitleColor text;
        CaptionColor expected;
    };
    const CaptionColor yellow{1.0, 0.84, 0.04, 1};
    const Case cases[] = {
        {SubtitleLook::light, SubtitleColor::yellow, captionColors::ink},
        {SubtitleLook::classic, SubtitleColor::yellow, yellow},
        {SubtitleLook::light, SubtitleColor::white, captionColors::ink},
        {SubtitleLook::classic, SubtitleColor::black, captionColors::white},
        {SubtitleLook::glass, SubtitleColor::black, captionColors::white},
        {SubtitleLook::outline, SubtitleColor::black, *swatchColor(SubtitleColor::black)},
        {SubtitleLook::light, SubtitleColor::automatic, captionColors::ink},
        {SubtitleLook::cinema, SubtitleColor::automatic, captionColors::white},
    };
    for (const auto& c : cases) {
        SubtitleBarStyle style;
        style.look = c.look;
        style.textColor = c.text;
        EXPECT_EQ(resolvedTextColor(style), c.expected) << title(c.text) << " on " << static_cast<int>(c.look);
    }
    SubtitleBarStyle light;
    light.look = SubtitleLook::light;
    light.highlightColor = SubtitleColor::yellow;
    EXPECT_EQ(accentColor(light), captionColors::lightLookAccent);
    EXPECT_EQ(title(SubtitleColor::mint), "Mint");
    EXPECT_EQ(title(SubtitleColor::automatic), "Auto");
}

TEST(CaptionColors, WordStatesPerPreset) {
    KaraokeTimeline::Line line{{"a", "b", "c"}, 1, 2, {0.5, 0.07, -0.3}};
    SubtitleBarStyle style;
    applyPreset(style, SubtitlePreset::highlight);
    auto states = wordStates(style, line);
    EXPECT_EQ(states[1].pill, captionColors::highlightPill);
    EXPECT_EQ(states[1].color, captionColors::white);  // the blue pill is dark enough
    EXPECT_EQ(states[0].pill, std::nullopt);
    style.highlightColor = SubtitleColor::yellow;
    EXPECT_EQ(wordStates(style, line)[1].color, captionColors::ink);

    applyPreset(style, SubtitlePreset::karaoke);
    style.highlightColor = SubtitleColor::automatic;
    states = wordStates(style, line);
    EXPECT_EQ(states[1].color, captionColors::defaultAccent);
    EXPECT_EQ(states[0].color, captionColors::white);
    EXPECT_EQ(states[2].color.alpha, 0.55);

    applyPreset(style, SubtitlePreset::pop);
    states = wordStates(style, line);
    EXPECT_EQ(states[1].color, resolvedTextColor(style));  // automatic highlight is the text colour
    EXPECT_EQ(states[1].opacity, 1);                        // age 0.07
    EXPECT_EQ(states[0].scale, 1);                          // age 0.5, settled
    EXPECT_EQ(states[2].opacity, 0);
    EXPECT_EQ(states[2].scale, 0.8);
    line.wordAges = {0.4, 0.0, 0};
    states = wordStates(style, line);
    EXPECT_EQ(states[0].scale, 1);
    EXPECT_EQ(states[1].opacity, 0);
    EXPECT_DOUBLE_EQ(states[1].scale, 0.8);
}

TEST(CaptionColors, OutlineDirectionsGoRound) {
    const auto& d = captionOutlineDirections();
    EXPECT_EQ(d[0][0], 1);
    EXPECT_NEAR(d[1][0], 0.70710678, 1e-8);
    EXPECT_NEAR(d[6][1], -1, 1e-15);
}

}  // namespace
