#include "ui/MonospacedDigits.h"

#include <gtest/gtest.h>

#include "support/QtTestApplication.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QString>

#include "ui/DesignTokens.h"

namespace ui {
namespace {

double advance(const QFont& font, char c) {
    return QFontMetricsF(font).horizontalAdvance(QChar::fromLatin1(c));
}

TEST(MonospacedDigitsTest, everyDigitTakesOneWidthInTheInterfaceFace) {
    testing_support::ensureApplication();
    for (const QFont::Weight weight : {QFont::Normal, QFont::Medium, QFont::DemiBold, QFont::Bold}) {
        SCOPED_TRACE(weight);
        const QFont plain = interfaceFont(11.5, weight);
        ASSERT_NE(advance(plain, '1'), advance(plain, '0')) << "the plain face's digits differ";
        const QFont tabular = monospacedDigits(plain);
        const double width = advance(tabular, '0');
        // Hinting may move an advance by a 64th of a pixel; the plain digits differ by pixels.
        for (char digit = '1'; digit <= '9'; ++digit) EXPECT_NEAR(advance(tabular, digit), width, 0.02) << digit;
        // The same face, its size and weight: letters keep their widths, only digits change.
        EXPECT_TRUE(QFontInfo(tabular).family().startsWith(QStringLiteral("Inter")));
        EXPECT_EQ(QFontInfo(tabular).weight(), QFontInfo(plain).weight());
        EXPECT_DOUBLE_EQ(advance(tabular, 'a'), advance(plain, 'a'));
        EXPECT_DOUBLE_EQ(QFontMetricsF(tabular).height(), QFontMetricsF(plain).height());
    }
    // A font that has them already stays as it is.
    const QFont once = monospacedDigits(interfaceFont(12, QFont::Medium));
    EXPECT_EQ(monospacedDigits(once).family(), once.family());
    // Asked again, the copy already made serves.
    EXPECT_EQ(monospacedDigits(interfaceFont(12, QFont::Medium)).family(),
              monospacedDigits(interfaceFont(30, QFont::Medium)).family());
}

TEST(MonospacedDigitsTest, aFaceWithoutTabularFiguresFallsBackToTheMonospacedFace) {
    testing_support::ensureApplication();
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(14);
    const QFont digits = monospacedDigits(font);
    EXPECT_TRUE(QFontInfo(digits).fixedPitch());
    EXPECT_EQ(digits.pixelSize(), 14);
    EXPECT_DOUBLE_EQ(advance(digits, '1'), advance(digits, '0'));
}

}  // namespace
}  // namespace ui
