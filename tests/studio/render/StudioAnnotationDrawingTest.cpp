#include "studio/render/StudioAnnotationDrawing.h"

#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "RenderFixtures.h"

namespace {

using namespace studio::render;
using studio::UnitPoint;
using studio::UnitRect;

const QRectF kContent(0, 0, 480, 270);

QImage white(QSize size = {480, 270}) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

StudioAnnotation mark(StudioAnnotationKind kind, double start = 0, double end = 10) {
    render_fixtures::ensureGuiApplication();
    StudioAnnotation m;
    m.kind = kind;
    m.start = start;
    m.end = end;
    return m;
}

TEST(StudioAnnotationDrawingTest, SpotlightsShareOneDarkness) {
    EXPECT_NEAR(spotlightDarkness(1, 0.5), 0.39, 1e-12);
    EXPECT_NEAR(spotlightDarkness(1, 1), 0.48, 1e-12);
    EXPECT_NEAR(spotlightDarkness(1, 2.5), 0.75, 1e-12);
    EXPECT_NEAR(spotlightDarkness(0.5, 1), 0.24, 1e-12);

    auto small = mark(StudioAnnotationKind::spotlight);
    small.rect = {0.1, 0.1, 0.2, 0.2};
    small.size = 0.5;
    auto large = mark(StudioAnnotationKind::spotlight);
    large.rect = {0.6, 0.6, 0.2, 0.2};
    large.size = 2.5;
    QImage image = white();
    {
        QPainter painter(&image);
        drawAll(painter, {small, large}, small.id, 5, kContent, kContent);
    }
    EXPECT_NEAR(qRed(image.pixel(240, 20)), 64, 2);    // darkened once, by the strongest
    EXPECT_EQ(qRed(image.pixel(96, 54)), 255);         // both holes fully open
    EXPECT_EQ(qRed(image.pixel(336, 189)), 255);
}

TEST(StudioAnnotationDrawingTest, LabelLayout) {
    auto label = mark(StudioAnnotationKind::text);
    label.text = "x";
    const auto one = textLayout(label, kContent);
    EXPECT_NEAR(one.pill.width(), 2.7 * one.fontSize, 1e-9);  // the 1.5 f minimum plus margins
    label.text = "two\nlines";
    EXPECT_EQ(textLayout(label, kContent).string, "two lines");
    label.text = "  \n \n ";
    EXPECT_TRUE(textLayout(label, kContent).string.isEmpty());
    QImage image = white();
    {
        QPainter painter(&image);
        drawAll(painter, {label}, std::nullopt, 5, kContent, kContent);
    }
    EXPECT_EQ(image, white());  // not even the pill

    // The label is set at its exact size: 2 % more font is 2 % more text, though both sizes are
    // nearest to the same whole pixel size.
    label.text = "Look at this";
    const auto at = [&](double f) { return textLayout(label, QRectF(0, 0, 1000, f / 0.036)); };
    EXPECT_NEAR(at(20.4).fontSize, 20.4, 1e-9);
    EXPECT_NEAR(at(20.4).textWidth / at(20).textWidth, 1.02, 0.006);
}

TEST(StudioAnnotationDrawingTest, DegenerateMarksDrawNothing) {
    // H = 270: box stroke max(1.5, 270 × 0.0055) = 1.5.
    auto box = mark(StudioAnnotationKind::box);
    box.rect = {0.5, 0.5, 2.5 / 480, 0.1};
    auto arrow = mark(StudioAnnotationKind::arrow);
    arrow.tail = {0.5, 0.5};
    arrow.head = {0.5 + 1.9 / 480, 0.5};
    QImage image = white();
    {
        QPainter painter(&image);
        drawAll(painter, {box, arrow}, std::nullopt, 5, kContent, kContent);
    }
    EXPECT_EQ(image, white());
    box.rect.width = 3.0 / 480;
    {
        QPainter painter(&image);
        drawAll(painter, {box}, std::nullopt, 5, kContent, kContent);
    }
    EXPECT_NE(image, white());
}

TEST(StudioAnnotationDrawingTest, KindsAndFramesReferences) {
    const QImage screen = render_fixtures::uiScreen({480, 270});
    auto label = mark(StudioAnnotationKind::text);
    label.text = "Click here";
    label.center = {0.3, 0.2};
    label.color = StudioAnnotationColor::yellow;
    auto arrow = mark(StudioAnnotationKind::arrow);
    arrow.tail = {0.3, 0.3};
    arrow.head = {0.6, 0.6};
    arrow.color = StudioAnnotationColor::blue;
    auto box = mark(StudioAnnotationKind::box);
    box.rect = {0.65, 0.75, 0.3, 0.15};
    auto spotlight = mark(StudioAnnotationKind::spotlight);
    spotlight.rect = {0.62, 0.72, 0.36, 0.21};
    auto blur = mark(StudioAnnotationKind::blur);
    blur.rect = {0.22, 0.4, 0.3, 0.25};
    QImage frame = screen;
    {
        QPainter painter(&frame);
        drawAnnotationLayer(painter, frame, {blur, spotlight, label, arrow, box}, 5, kContent, kContent, 12);
    }
    render_fixtures::expectMatchesReference(frame, "annotations-kinds", 8);

    QTemporaryDir folder;
    render_fixtures::cameraFrame({200, 150}).save(folder.path() + "/image-frames.png");
    StudioAnnotationImages::shared().addSearchDirectory(folder.path().toStdString());
    std::vector<StudioAnnotation> pictures;
    int i = 0;
    using F = StudioImageFrame;
    for (F style : {F::none, F::clean, F::polaroid, F::sticker, F::glow, F::glass}) {
        auto picture = mark(StudioAnnotationKind::image);
        picture.imageName = "image-frames.png";
        picture.frameStyle = style;
        picture.color = StudioAnnotationColor::purple;
        picture.cornerRoundness = 0.2;
        picture.rect = {0.05 + (i % 3) * 0.32, 0.08 + (i / 3) * 0.48, 0.25, 0.35};
        pictures.push_back(picture);
        ++i;
    }
    QImage framed(480, 270, QImage::Format_ARGB32_Premultiplied);
    framed.fill(QColor(60, 70, 90));
    {
        QPainter painter(&framed);
        drawAll(painter, pictures, std::nullopt, 5, kContent, kContent);
    }
    render_fixtures::expectMatchesReference(framed, "annotation-frames", 8);
}

}  // namespace
