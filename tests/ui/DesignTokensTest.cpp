#include "ui/DesignTokens.h"

#include <gtest/gtest.h>

#include "support/QtTestApplication.h"

#include <memory>
#include <set>
#include <string_view>

#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include "ui/InterfaceText.h"

namespace ui {
namespace {

QApplication& application() { return testing_support::ensureApplication(); }

struct HexCase {
    const char* name;
    std::uint32_t value;
    HexForm form;
    int r, g, b, a;
};

const HexCase kHexCases[] = {
    {"opaqueBlackIsAColour", 0x000000, HexForm::rgb, 0, 0, 0, 255},
    {"sixDigits", 0x0A84FF, HexForm::rgb, 0x0A, 0x84, 0xFF, 255},
    {"sixDigitsIgnoreHighBits", 0xFF123456, HexForm::rgb, 0x12, 0x34, 0x56, 255},
    {"eightDigitsAlphaLast", 0x11223344, HexForm::rgba, 0x11, 0x22, 0x33, 0x44},
    {"eightDigitsTransparent", 0xFFFFFF00, HexForm::rgba, 255, 255, 255, 0},
};

TEST(DesignTokensTest, packedValuesBecomeSRGBColours) {
    for (const HexCase& c : kHexCases) {
        SCOPED_TRACE(c.name);
        const QColor color = colorFromHex(c.value, c.form);
        EXPECT_EQ(color.spec(), QColor::Rgb);
        EXPECT_EQ(color.red(), c.r);
        EXPECT_EQ(color.green(), c.g);
        EXPECT_EQ(color.blue(), c.b);
        EXPECT_EQ(color.alpha(), c.a);
    }
    // Each byte is divided by 255.
    EXPECT_NEAR(colorFromHex(0x0000001F, HexForm::rgba).alphaF(), 31.0 / 255.0, 1e-4);
}

// One token of each kind the table holds, resolved in both appearances: a dynamic colour, an
// eight-digit one with its alpha last, a fixed one and the translucent scrim.
TEST(DesignTokensTest, eachKindOfTokenResolvesPerAppearance) {
    EXPECT_EQ(tokens::accent.resolve(Appearance::light).rgba(), 0xFF007AFFu);
    EXPECT_EQ(tokens::accent.resolve(Appearance::dark).rgba(), 0xFF0A84FFu);
    EXPECT_EQ(tokens::hairline.resolve(Appearance::light).rgba(), 0x1F000000u);  // alpha 31/255
    EXPECT_EQ(tokens::hairline.resolve(Appearance::dark).rgba(), 0x1FFFFFFFu);
    EXPECT_EQ(tokens::notchBackground.resolve(Appearance::light),
              tokens::notchBackground.resolve(Appearance::dark));
    EXPECT_NEAR(tokens::scrim.resolve(Appearance::dark).alphaF(), 0.55, 1e-3);
    EXPECT_EQ(tokens::scrim.resolve(Appearance::light), tokens::scrim.resolve(Appearance::dark));
    // A weaker shade multiplies the alpha.
    EXPECT_NEAR(tokens::accent.resolve(Appearance::dark, 0.24).alphaF(), 0.24, 1e-3);
}

TEST(DesignTokensTest, everyTokenIsListedOnceWithAnOpaqueOrDeclaredAlpha) {
    std::set<std::string_view> names;
    for (const ColorToken* token : tokens::allColorTokens()) {
        EXPECT_TRUE(names.insert(token->name).second) << token->name;
        if (token->form == HexForm::rgb && token->opacity == 1.0) {
            EXPECT_EQ(token->resolve(Appearance::light).alpha(), 255) << token->name;
            EXPECT_EQ(token->resolve(Appearance::dark).alpha(), 255) << token->name;
        }
    }
}

TEST(DesignTokensTest, windowsCanPinTheirAppearance) {
    application();
    setAppAppearance(Appearance::light);
    auto window = std::make_unique<QWidget>();
    auto* child = new QWidget(window.get());
    EXPECT_EQ(appearanceFor(child), Appearance::light);
    EXPECT_EQ(tokens::accent.resolve(child).rgb(), 0xFF007AFFu);

    setAppAppearance(Appearance::dark);  // resolved anew on every draw
    EXPECT_EQ(tokens::accent.resolve(child).rgb(), 0xFF0A84FFu);

    forceAppearance(window.get(), Appearance::light);
    EXPECT_EQ(appearanceFor(child), Appearance::light);
    clearForcedAppearance(window.get());
    EXPECT_EQ(appearanceFor(child), Appearance::dark);
    EXPECT_EQ(appearanceFor(nullptr), Appearance::dark);
    setAppAppearance(Appearance::light);
}

TEST(DesignTokensTest, fontsAndCurves) {
    application();
    EXPECT_EQ(QFontInfo(fontSmall()).family(), QStringLiteral("Inter"));
    EXPECT_EQ(fontSmallStrong().pixelSize(), 11);
    EXPECT_GT(fontSmallStrong().weight(), fontSmall().weight());
    EXPECT_EQ(QFontMetricsF(fontCounter()).horizontalAdvance(QStringLiteral("1")),
              QFontMetricsF(fontCounter()).horizontalAdvance(QStringLiteral("8")));

    EXPECT_DOUBLE_EQ(quickEase.duration, 0.12);
    const QEasingCurve ease = quickEase.easing();
    EXPECT_GT(ease.valueForProgress(0.3), 0.3);  // ease-out: fast start
    EXPECT_NEAR(ease.valueForProgress(1.0), 1.0, 1e-6);
    EXPECT_DOUBLE_EQ(snappySpring.response, 0.28);
    EXPECT_DOUBLE_EQ(snappySpring.dampingFraction, 0.86);
}

// The ink width of a run of capitals drawn in `font` on a picture of `dpi` dots per inch.
int inkWidth(const QFont& font, int dpi) {
    QImage image(400, 60, QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setPen(Qt::black);
        drawInterfaceText(painter, QPointF(10, 40), QStringLiteral("HHHHHHHHHH"), font);
    }
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 127) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return right - left + 1;
}

TEST(DesignTokensTest, aFractionalSizeIsDrawnAndMeasuredAtThatSizeOnEveryDevice) {
    application();
    for (const int dpi : {96, 144}) {
        SCOPED_TRACE(dpi);
        QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
        device.setDotsPerMeterY(qRound(dpi / 0.0254));
        const auto font = [&](double size) {
            return dpi == 96 ? interfaceFont(size, QFont::Medium)
                             : interfaceFont(size, QFont::Medium, device);
        };
        const int at12 = inkWidth(font(12), dpi);
        const int at13 = inkWidth(font(13), dpi);
        for (const double size : {12.25, 12.5, 12.75}) {
            SCOPED_TRACE(size);
            const int width = inkWidth(font(size), dpi);
            // Ten capitals widen by about a pixel per quarter point.
            EXPECT_GT(width, at12);
            EXPECT_LT(width, at13);
            EXPECT_NEAR(width, at12 + (at13 - at12) * (size - 12), 1.5);
        }
        EXPECT_DOUBLE_EQ(interfaceSize(font(12.5)), dpi == 96 ? 12.5 : 12.5 * 96 / dpi);
        const double advance12 = InterfaceTextMetrics(font(12), &device).horizontalAdvance(QStringLiteral("HHHH"));
        const double advance13 = InterfaceTextMetrics(font(13), &device).horizontalAdvance(QStringLiteral("HHHH"));
        EXPECT_NEAR(InterfaceTextMetrics(font(12.5), &device).horizontalAdvance(QStringLiteral("HHHH")),
                    (advance12 + advance13) / 2, 0.6);
    }
    // Letter spacing in pixels stays as given at the exact size.
    QFont tracked = interfaceFont(12.5, QFont::Medium);
    const double untracked = InterfaceTextMetrics(tracked).horizontalAdvance(QStringLiteral("HHHH"));
    tracked.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    EXPECT_NEAR(InterfaceTextMetrics(tracked).horizontalAdvance(QStringLiteral("HHHH")), untracked + 8, 0.5);
    EXPECT_EQ(interfaceFont(13, QFont::Normal).pixelSize(), 13) << "a whole size stays a pixel size";
    QFont other(QStringLiteral("DejaVu Sans"));
    setInterfaceSize(other, 9.5);
    EXPECT_DOUBLE_EQ(interfaceSize(other), 9.5);
}

}  // namespace

// Lines broken at spaces to a width, the last of the allowed lines taking the rest, cut.
TEST(InterfaceTextTest, WrappedLinesBreakAtSpacesAndCutTheLastAllowedLine) {
    testing_support::ensureApplication();
    const QFont font = interfaceFont(10.5, QFont::Normal);
    const InterfaceTextMetrics metrics(font);
    const double width = metrics.horizontalAdvance(QStringLiteral("alpha beta")) + 1;
    struct Case {
        const char* text;
        int maximumLines;
        QStringList lines;
    };
    const QString ellipsis = QString(QChar(0x2026));
    for (const Case& c : {Case{"alpha", 2, {"alpha"}},
                          Case{"alpha beta gamma", 2, {"alpha beta", "gamma"}},
                          Case{"", 2, {}}}) {
        SCOPED_TRACE(c.text);
        const QStringList lines = wrappedLines(QString::fromUtf8(c.text), font, width, c.maximumLines);
        EXPECT_EQ(lines, c.lines);
    }
    const QStringList three =
        wrappedLines(QStringLiteral("alpha beta gamma delta epsilon zeta"), font, width, 2);
    ASSERT_EQ(three.size(), 2);
    EXPECT_EQ(three[0], "alpha beta");
    EXPECT_TRUE(three[1].endsWith(ellipsis)) << "the rest of the text is cut at the second line";
    for (const QString& line : three) EXPECT_LE(metrics.horizontalAdvance(line), width);
}

}  // namespace ui
