#include "studio/render/StudioCardScreenLayer.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "RenderFixtures.h"
#include "studio/render/StudioLookResources.h"

namespace card_screen_layer_test {

using studio::render::roundedRectPath;
using studio::render::StudioCardScreenLayer;

// The layer as the painter draws it: the backdrop, then each sample through the card's clip.
QImage paintedLayer(const QImage& backdrop, const QImage& source, const std::vector<QRectF>& samples,
                    const QRectF& card, double radius, QSize canvas) {
    QImage frame(canvas, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    QPainter painter(&frame);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (backdrop.isNull()) {
        painter.fillRect(frame.rect(), Qt::black);
    } else {
        painter.drawImage(0, 0, backdrop);
    }
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipPath(roundedRectPath(card, radius), Qt::IntersectClip);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        painter.setOpacity(1.0 / double(i + 1));
        painter.drawImage(samples[i], source);
    }
    return frame;
}

// The largest difference of any channel, and where.
std::pair<int, QPoint> largestDifference(const QImage& a, const QImage& b) {
    int worst = 0;
    QPoint where;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int d = std::max({std::abs(qRed(p[x]) - qRed(q[x])), std::abs(qGreen(p[x]) - qGreen(q[x])),
                                    std::abs(qBlue(p[x]) - qBlue(q[x])), std::abs(qAlpha(p[x]) - qAlpha(q[x]))});
            if (d > worst) {
                worst = d;
                where = {x, y};
            }
        }
    }
    return {worst, where};
}

QImage gradientBackdrop(QSize canvas) {
    QImage backdrop(canvas, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&backdrop);
    QLinearGradient gradient(0, 0, canvas.width(), canvas.height());
    gradient.setColorAt(0, QColor(40, 90, 200));
    gradient.setColorAt(1, QColor(220, 90, 140));
    painter.fillRect(backdrop.rect(), gradient);
    return backdrop;
}

// The picture with see-through squares: the layer then blends every covered pixel.
QImage translucentScreen(QSize size) {
    QImage screen = render_fixtures::uiScreen(size);
    QPainter painter(&screen);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRectF(size.width() * 0.3, size.height() * 0.3, size.width() * 0.2, size.height() * 0.2),
                     QColor(255, 0, 0, 90));
    painter.fillRect(QRectF(0, 0, size.width() * 0.1, size.height() * 0.1), Qt::transparent);
    return screen;
}

TEST(StudioCardScreenLayerTest, DrawsWhatThePainterDraws) {
    render_fixtures::ensureGuiApplication();
    const QSize canvas(480, 270);
    const QRectF card(48.3, 27.6, 383.4, 215.7);
    struct Case {
        const char* name;
        QSize recording;
        std::vector<QRectF> samples;
        bool translucent = false;
        bool blackBackdrop = false;
        double radius = 9.5;
    } cases[] = {
        {"zoomed in, one sample", {400, 225}, {{-40.2, -20.7, 575.1, 323.55}}},
        {"zoomed in, two samples", {400, 225}, {{-40.2, -20.7, 575.1, 323.55}, {-42.9, -22.2, 575.1, 323.55}}},
        {"zooming, three samples",
         {400, 225},
         {{-40.2, -20.7, 575.1, 323.55}, {-44.0, -23.0, 580.0, 326.25}, {-48.0, -25.0, 586.0, 329.6}}},
        {"reduced, as a 1080p recording to its card", {480, 270}, {card}},
        {"a little larger than its card, pairs near and far apart in one row", {420, 236}, {card}},
        {"halved", {766, 431}, {card, card.translated(0.6, 0.3)}},
        {"at rest on the card, square corners", {383, 215}, {card}, false, false, 0},
        {"fitted inside the card, the card showing around it", {300, 225}, {{96.0, 30.0, 287.6, 210.2}}},
        {"at its own size, off the pixel grid", {400, 225}, {{200.5, 100.25, 400, 225}}},
        {"at its own size and a moving copy", {300, 180}, {{90.3, 40.6, 300, 180}, {91.6, 41.4, 300, 180}}},
        {"reaching past the canvas", {400, 225}, {{300.5, 150.25, 300, 200}}},
        {"translucent picture", {400, 225}, {{-40.2, -20.7, 575.1, 323.55}, {-42.9, -22.2, 575.1, 323.55}}, true},
        {"no backdrop", {400, 225}, {card}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage backdrop = c.blackBackdrop ? QImage() : gradientBackdrop(canvas);
        const QImage screen =
            c.translucent ? translucentScreen(c.recording)
                          : render_fixtures::uiScreen(c.recording).convertToFormat(QImage::Format_RGB32);
        const QImage expected = paintedLayer(backdrop, screen, c.samples, card, c.radius, canvas);
        StudioCardScreenLayer layer(canvas, card, c.radius);
        QImage drawn(canvas, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::green);
        ASSERT_TRUE(layer.draw(backdrop, screen, c.samples, drawn));
        const auto [worst, where] = largestDifference(expected, drawn);
        EXPECT_LE(worst, 2) << "at " << where.x() << ", " << where.y();
    }
}

TEST(StudioCardScreenLayerTest, SamplesLandWhereThePainterPutsThem) {
    // Pixel centres map to source positions, whose pixel centres are at halves: halved, each
    // canvas pixel is the mean of two source pixels; past the edges the pair is held there.
    const auto halved = StudioCardScreenLayer::axisMap(0, 6, 0.5, 4, 8);
    EXPECT_EQ(halved.first, (std::vector<std::int32_t>{-1, 1, 3, 5, 7, 7}));
    EXPECT_EQ(halved.weight, (std::vector<std::uint16_t>{128, 128, 128, 128, 128, 128}));
    // Grown by 4/3: source positions 0.375, 1.125 and 1.875.
    const auto grown = StudioCardScreenLayer::axisMap(0, 3, 0, 4, 3);
    EXPECT_EQ(grown.first, (std::vector<std::int32_t>{-1, 0, 1}));
    EXPECT_EQ(grown.weight, (std::vector<std::uint16_t>{224, 160, 96}));
}

TEST(StudioCardScreenLayerTest, RefusesWhatItDoesNotDraw) {
    render_fixtures::ensureGuiApplication();
    const QSize canvas(64, 36);
    const QRectF card(6, 4, 52, 28);
    StudioCardScreenLayer layer(canvas, card, 3);
    const QImage screen = render_fixtures::uiScreen({128, 72});
    const QImage backdrop = gradientBackdrop(canvas);
    QImage frame(canvas, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::green);
    const QImage untouched = frame;
    const std::vector<QRectF> one{card};
    const std::vector<QRectF> four(4, card);
    EXPECT_FALSE(layer.draw(backdrop, screen, {}, frame));
    EXPECT_FALSE(layer.draw(backdrop, screen, four, frame));
    EXPECT_FALSE(layer.draw(backdrop, screen, std::vector<QRectF>{{0, 0, 0, 10}}, frame));
    EXPECT_FALSE(layer.draw(backdrop, screen, std::vector<QRectF>{{0, 0, std::nan(""), 10}}, frame));
    EXPECT_FALSE(layer.draw(backdrop, screen.convertToFormat(QImage::Format_RGB888), one, frame));
    EXPECT_FALSE(layer.draw(backdrop.scaled(32, 18), screen, one, frame));
    QImage small(32, 18, QImage::Format_ARGB32_Premultiplied);
    EXPECT_FALSE(layer.draw(backdrop, screen, one, small));
    EXPECT_EQ(frame, untouched);

    EXPECT_TRUE(layer.isFor(canvas, card, 3));
    EXPECT_FALSE(layer.isFor(canvas, card.adjusted(0, 0, 0.001, 0), 3));
    EXPECT_FALSE(layer.isFor(canvas, card, 4));
}

}  // namespace card_screen_layer_test
