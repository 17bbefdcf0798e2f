#include "studio/render/StudioSubtitleLayer.h"

#include <QPainter>

#include <gtest/gtest.h>

#include "RenderFixtures.h"
#include "studio/captions/CaptionBarStyle.h"

namespace {

using namespace studio;
using namespace studio::render;

RecordingStudioLayout canvasLayout(QSizeF canvas) {
    RecordingStudioLayout layout;
    layout.canvasSize = canvas;
    layout.cardRect = QRectF(QPointF(0, 0), canvas);
    return layout;
}

SubtitleLayerInputs inputs(std::vector<RecordingSubtitleCue> cues, SubtitleBarStyle style = {}) {
    render_fixtures::ensureGuiApplication();
    SubtitleLayerInputs in;
    in.subtitles = std::make_shared<SubtitleTimeline>(cues);
    in.style = style;
    return in;
}

RecordingSubtitleCue cue(double start, double end, std::string text) {
    RecordingSubtitleCue c;
    c.start = start;
    c.end = end;
    c.text = std::move(text);
    return c;
}

QImage drawn(StudioSubtitleLayer& layer, const RecordingStudioLayout& layout, double time) {
    QImage image(layout.canvasSize.toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(90, 140, 90));
    QPainter painter(&image);
    layer.draw(painter, layout, 0, time);
    return image;
}

TEST(StudioSubtitleLayerTest, LongCaptionsShrinkInAtMostThreeLayouts) {
    const std::string longText =
        "a caption long enough to need many lines on a small frame, so that the bar is laid out again at a smaller "
        "size until it fits into fewer than four lines or runs out of tries";
    SubtitleBarStyle large;
    large.fontScale = 1.8;
    for (QSizeF canvas : {QSizeF(480, 270), QSizeF(300, 1200)}) {
        StudioSubtitleLayer layer(inputs({cue(0, 10, longText)}, large));
        const auto fitted = layer.measure(canvasLayout(canvas), 0, 1);
        ASSERT_TRUE(fitted);
        EXPECT_GT(fitted->layoutCount, 1);
        EXPECT_LE(fitted->layoutCount, 3);
        EXPECT_LT(fitted->fontSize, metrics(large, canvas).fontSize);
    }
    StudioSubtitleLayer layer(inputs({cue(0, 10, longText)}));
    const auto fitted = layer.measure(canvasLayout({480, 270}), 0, 1);
    ASSERT_TRUE(fitted);
    EXPECT_LE(fitted->barSize.width(), 480 * 0.92 + 1);

    StudioSubtitleLayer shortLine(inputs({cue(0, 10, "Hello")}));
    EXPECT_EQ(shortLine.measure(canvasLayout({480, 270}), 0, 1)->layoutCount, 1);
    EXPECT_FALSE(shortLine.measure(canvasLayout({480, 270}), 0, 11));
}

// Captions are set at their exact size: 2 % more font (19.99 and 20.4 pixels, both nearest to
// 20) is 2 % more text.
TEST(StudioSubtitleLayerTest, TextFollowsAFractionalFontSize) {
    StudioSubtitleLayer layer(inputs({cue(0, 10, "Every word of this line")}));
    const auto textWidth = [&](double side) {
        const auto bar = layer.measure(canvasLayout({side * 2, side}), 0, 1);
        EXPECT_TRUE(bar);
        return bar ? bar->barSize.width() - 2 * bar->fontSize : 0.0;
    };
    ASSERT_NEAR(metrics({}, {1200, 600}).fontSize, 20.4, 0.001);
    EXPECT_NEAR(textWidth(600) / textWidth(588), 600.0 / 588, 0.006);
}

TEST(StudioSubtitleLayerTest, SlidesInAndReusesTheRenderedBar) {
    StudioSubtitleLayer layer(inputs({cue(1, 5, "Hello there")}));
    const auto layout = canvasLayout({480, 270});
    const QImage background = drawn(layer, layout, 0.5);  // no cue yet
    EXPECT_EQ(drawn(layer, layout, 1.0), background);     // at the start: invisible
    const QImage shown = drawn(layer, layout, 2.0);
    EXPECT_NE(shown, background);
    EXPECT_EQ(drawn(layer, layout, 3.0), shown);  // holding still: the same bar
    EXPECT_EQ(layer.renderedBarCount(), 1);
    // 0.08 s before the end it is at half opacity.
    const QImage fading = drawn(layer, layout, 4.92);
    const QPoint centre(240, static_cast<int>(0.92 * 270));
    EXPECT_GT(qRed(fading.pixel(centre)), qRed(shown.pixel(centre)));
}

TEST(StudioSubtitleLayerTest, EightLooksAndAKaraokeLine) {
    using L = SubtitleLook;
    for (L look : {L::classic, L::outline, L::highlight, L::light, L::glass, L::bold, L::minimal, L::cinema}) {
        SubtitleBarStyle style;
        style.look = look;
        style.verticalPosition = 0.5;
        StudioSubtitleLayer layer(inputs({cue(0, 10, "Captions in every look")}, style));
        const std::string name = "caption-" + std::string(foundation::json::enumName(look));
        SCOPED_TRACE(name);
        render_fixtures::expectMatchesReference(drawn(layer, canvasLayout({320, 120}), 2), name, 8);
    }
    SubtitleBarStyle pop;
    applyPreset(pop, SubtitlePreset::pop);
    pop.verticalPosition = 0.5;
    auto in = inputs({cue(0, 3, "the spoken word lights up")}, pop);
    in.karaoke = std::make_shared<KaraokeTimeline>(
        std::vector<RecordingSubtitleCue>{cue(0, 3, "the spoken word lights up")},
        std::vector<RecordingTranscriptWord>{{"the", 0, 0.4}, {"spoken", 0.4, 1.0}, {"word", 1.0, 1.5},
                                             {"lights", 1.5, 2.2}, {"up", 2.2, 3}});
    StudioSubtitleLayer karaoke(in);
    render_fixtures::expectMatchesReference(drawn(karaoke, canvasLayout({320, 120}), 1.2), "caption-karaoke-pop", 8);
}

}  // namespace
