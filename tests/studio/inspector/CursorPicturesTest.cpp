// The cursor section's preview box and style glyphs, offscreen: the arrow's outline, what the box
// draws for each look (ring, squish, hidden), its spring after a change, and reference pictures
// of every style and of a hidden pointer in light and dark.

#include <gtest/gtest.h>

#include <QPainter>

#include "recorder/CursorShapeGeometry.h"
#include "studio/inspector/CursorPictures.h"
#include "support/QtTestApplication.h"
#include "ui/DesignTokens.h"
#include "ui/widgets/EditorChrome.h"
#include "WidgetReferencePictures.h"

namespace studio::testing {
namespace {

using Look = StudioCursorPreview::Look;
using Frame = StudioCursorPreview::Frame;

constexpr CursorStyle kStyles[] = {CursorStyle::mac, CursorStyle::arrowLight, CursorStyle::arrowAccent,
                                   CursorStyle::dot,  CursorStyle::ring,       CursorStyle::halo};

Frame frameOf(const Look& look, double pulse = 0) {
    return {.look = look,
            .scale = look.scale,
            .tilt = look.tilts ? StudioCursorPreview::tiltAngle : 0,
            .previousStyle = std::nullopt,
            .styleMix = 1,
            .pulse = pulse};
}

QImage drawnBox(const Frame& frame, int width = 240) {
    QImage image(width, int(StudioCursorPreview::height), QImage::Format_ARGB32_Premultiplied);
    image.fill(ui::tokens::cardBackground.resolve(ui::appAppearance()));
    QPainter p(&image);
    StudioCursorPreview::paint(p, QRectF(image.rect()), frame, nullptr);
    return image;
}

// How many pixels of `image` are bluish (the accent ring).
int accentPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += c.blue() > 180 && c.red() < 150 && c.blue() - c.red() > 80;
        }
    return count;
}

// How many pixels of `a` differ from `b` by more than a little.
int differingPixels(const QImage& a, const QImage& b) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            count += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > 30;
        }
    return count;
}

class CursorPicturesTest : public ::testing::Test {
protected:
    void SetUp() override { testing_support::ensureApplication(); }
    void TearDown() override {
        ui::setAppAppearance(ui::Appearance::light);
        ui::setEditorReduceMotion(false);
    }
};

TEST_F(CursorPicturesTest, TheArrowKeepsItsProportionsWhateverTheFrame) {
    const QRectF bounds = cursorArrowShape(QRectF(10, 20, 100, 50)).boundingRect();
    EXPECT_DOUBLE_EQ(bounds.left(), 10);
    EXPECT_DOUBLE_EQ(bounds.top(), 20);
    EXPECT_DOUBLE_EQ(bounds.width(), 0.58 * 50) << "never stretched to the frame's width";
    EXPECT_DOUBLE_EQ(bounds.height(), 0.92 * 50);

    // At size 1 the preview's arrow is 9.45 tall, its line held at one point.
    const auto shape = recorder::CursorShapeGeometry::make(CursorStyle::arrowLight, 9 / 0.032, 1);
    ASSERT_TRUE(shape);
    EXPECT_NEAR(shape->radius, 9.45, 1e-9);
    EXPECT_NEAR(0.64 * shape->radius, 6.048, 1e-9);
    EXPECT_EQ(shape->lineWidth, 1);
}

TEST_F(CursorPicturesTest, TheRingTheSquishAndAHiddenPointer) {
    const Look look{.scale = 2, .style = CursorStyle::dot, .tilts = false, .squishes = true, .showsRipple = true};
    Look white = look;
    white.style = CursorStyle::arrowLight;
    EXPECT_GT(accentPixels(drawnBox(frameOf(white))), 20) << "the ring at 0.6 of its size, 0.7 opaque";
    EXPECT_EQ(accentPixels(drawnBox(frameOf(white, 1))), 0) << "faded out at the end of the pulse";

    Look noRipple = white;
    noRipple.showsRipple = false;
    EXPECT_EQ(accentPixels(drawnBox(frameOf(noRipple))), 0) << "no ring at all";
    // The squish still pulses without the ring: the pointer at rest is smaller than at the end.
    EXPECT_GT(differingPixels(drawnBox(frameOf(noRipple, 0)), drawnBox(frameOf(noRipple, 1))), 5);
    noRipple.squishes = false;
    EXPECT_EQ(differingPixels(drawnBox(frameOf(noRipple, 0)), drawnBox(frameOf(noRipple, 1))), 0)
        << "without the squish the pointer keeps its size through the pulse";

    // Hidden: still there, faint.
    Look hidden = look;
    hidden.isHidden = true;
    const QImage faint = drawnBox(frameOf(hidden));
    const QColor centre = faint.pixelColor(120, 44);
    const QColor shown = drawnBox(frameOf(look)).pixelColor(120, 44);
    const QColor window = drawnBox(frameOf(Look{.style = CursorStyle::mac, .tilts = false})).pixelColor(120, 70);
    EXPECT_LT(centre.blue() - centre.red(), shown.blue() - shown.red()) << "fainter than a shown pointer";
    EXPECT_GT(centre.blue() - centre.red(), window.blue() - window.red()) << "but not removed";
}

TEST_F(CursorPicturesTest, AChangeOfSizeSpringsOverAndReduceMotionLandsAtOnce) {
    const Look before{.scale = 1, .style = CursorStyle::arrowLight};
    const Look after{.scale = 3, .style = CursorStyle::arrowLight};
    StudioCursorPreview preview(after);
    preview.animateFrom(before);
    EXPECT_TRUE(preview.isAnimating());
    EXPECT_DOUBLE_EQ(preview.frame().scale, 1);
    EXPECT_TRUE(testing_support::processEventsUntil([&] { return !preview.isAnimating(); }));
    EXPECT_DOUBLE_EQ(preview.frame().scale, 3);

    ui::setEditorReduceMotion(true);
    StudioCursorPreview still(after);
    still.animateFrom(before);
    EXPECT_FALSE(still.isAnimating());
    EXPECT_DOUBLE_EQ(still.frame().scale, 3);
    EXPECT_FALSE(still.ripples());
}

TEST_F(CursorPicturesTest, ReferencePicturesOfEveryStyleAndAHiddenPointer) {
    for (const ui::Appearance appearance : {ui::Appearance::light, ui::Appearance::dark}) {
        ui::setAppAppearance(appearance);
        const std::string tone = appearance == ui::Appearance::light ? "light" : "dark";
        // One strip: a box per style mid-pulse, then a hidden one at rest.
        QImage sheet(240, 7 * 96, QImage::Format_ARGB32_Premultiplied);
        sheet.fill(ui::tokens::cardBackground.resolve(appearance));
        {
            QPainter p(&sheet);
            int row = 0;
            for (const CursorStyle style : kStyles) {
                const Look look{.scale = 2, .style = style, .tilts = true, .squishes = true, .showsRipple = true};
                StudioCursorPreview::paint(p, QRectF(0, 96 * row++, 240, 88), frameOf(look, 0.4), nullptr);
            }
            const Look hidden{.scale = 2, .style = CursorStyle::arrowAccent, .showsRipple = true, .isHidden = true};
            StudioCursorPreview::paint(p, QRectF(0, 96 * row, 240, 88), frameOf(hidden), nullptr);
        }
        EXPECT_TRUE(matchesWidgetReference(sheet, "cursor-preview-" + tone));

        // The glyphs as the tiles draw them, chosen and not.
        QImage glyphs(6 * 40, 2 * 40, QImage::Format_ARGB32_Premultiplied);
        glyphs.fill(ui::tokens::cardBackground.resolve(appearance));
        {
            QPainter p(&glyphs);
            for (int i = 0; i < 6; ++i) {
                paintCursorStyleGlyph(p, kStyles[i], QPointF(20 + 40 * i, 20),
                                      ui::tokens::textPrimary.resolve(appearance));
                paintCursorStyleGlyph(p, kStyles[i], QPointF(20 + 40 * i, 60),
                                      ui::tokens::textSecondary.resolve(appearance));
            }
        }
        EXPECT_TRUE(matchesWidgetReference(glyphs, "cursor-glyphs-" + tone));
    }
}

}  // namespace
}  // namespace studio::testing
