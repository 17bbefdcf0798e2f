#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <iterator>
#include <string>

#include "motion/MotionCardRenderer.h"
#include "motion/MotionTypography.h"
#include "support/GoldenImage.h"
#include "support/GuiApplication.h"

namespace motion {
namespace {

using test_support::ensureGuiApplication;

QImage drawnCard(const MotionCardFrame& frame, QSize size = {384, 216}) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0, 255, 0));  // a ground no card colour matches
    QPainter painter(&image);
    MotionCardRenderer::draw(frame, painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

bool untouched(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(0, 255, 0)) return false;
    return true;
}

MotionCard titled(std::string title, std::string subtitle = {}) {
    MotionCard card;
    card.isOn = true;
    card.title = std::move(title);
    card.subtitle = std::move(subtitle);
    return card;
}

TEST(MotionCardRenderer, CountUpTable) {
    struct Case {
        const char* text;
        double progress;
        const char* shown;
    };
    const Case cases[] = {
        {"1,250+", 0.5, "1,094+"},  // 1250 × 0.875, no decimals
        {"$1,000,000", 0.5, "$875,000"},
        {"1,250+", 0, "0+"},
        {"12x", 0, "0x"},
        {"12x", -3, "0x"},        // below 0 counts as 0
        {"3.50", 0.5, "3.06"},    // keeps two decimals
        {"2.0.1", 0.5, "2.0.1"},  // two points: not a number
        {"v1a2", 0.5, "v1a2"},    // letters inside the run
        {"Launch", 0.5, "Launch"},
        {"1,250+", 1, "1,250+"},
        {"99%", 7, "99%"},
        {"x½", 0.5, "x½"},  // a numeral that isn't a decimal digit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MotionCardRenderer::countUp(QString::fromUtf8(c.text), c.progress),
                  QString::fromUtf8(c.shown));
    }
}

TEST(MotionCardRenderer, MeasuringAndWrapping) {
    ensureGuiApplication();
    const QFont font = motionFont(40, QFont::Bold);
    EXPECT_EQ(MotionCardRenderer::measure({}, font, 3), 0);
    // Kerning adds after every glyph but the last.
    const double plain = MotionCardRenderer::measure(QStringLiteral("Frame"), font, 0);
    EXPECT_NEAR(MotionCardRenderer::measure(QStringLiteral("Frame"), font, -2), plain - 8, 0.5);

    const QStringList words{QStringLiteral("Ship"), QStringLiteral("it"), QStringLiteral("today")};
    const double space = 0.86 * MotionCardRenderer::measure(QStringLiteral(" "), font, 0);
    const double w0 = MotionCardRenderer::measure(words[0], font, 0);
    const double w1 = MotionCardRenderer::measure(words[1], font, 0);
    // Exactly enough room for two words keeps them together; a hair less breaks them.
    auto lines = MotionCardRenderer::wrap(words, font, w0 + space + w1, 0);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].words, (QStringList{words[0], words[1]}));
    EXPECT_NEAR(lines[0].width, w0 + space + w1, 1e-9);
    lines = MotionCardRenderer::wrap(words, font, w0 + space + w1 - 0.01, 0);
    ASSERT_EQ(lines.size(), 3u);
    // A word wider than the line stands alone, unbroken.
    lines = MotionCardRenderer::wrap(words, font, 1, 0);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].words, QStringList{words[2]});
    EXPECT_TRUE(MotionCardRenderer::wrap({}, font, 100, 0).empty());
}

TEST(MotionCardRenderer, TitlesShrinkToThreeLines) {
    ensureGuiApplication();
    const QRectF narrow(0, 0, 200, 400);
    const double start = std::min(0.09 * 200, 0.115 * 400);  // 18

    // Four words that would take four lines shrink until three hold them.
    MotionCard card = titled("Wonderful Remarkable Incredible Fantastic");
    const auto four = MotionCardRenderer::layOutTitle(card, narrow);
    EXPECT_LE(four.lines.size(), 3u);
    EXPECT_LT(four.size, start);
    for (const auto& line : four.lines) EXPECT_LE(line.width, 0.82 * 200);

    // One very long word shrinks until it fits or the size falls to 8 or just below.
    card.title = "Supercalifragilisticexpialidocious-and-then-some-more";
    const auto longWord = MotionCardRenderer::layOutTitle(card, narrow);
    ASSERT_EQ(longWord.lines.size(), 1u);
    EXPECT_EQ(longWord.lines[0].words.size(), 1);
    EXPECT_LE(longWord.size, 8);
    EXPECT_GT(longWord.size, 8 * 0.92);

    // A typed line break doesn't force a new line; the bold template sets capitals.
    card.title = "Hello\nworld";
    card.template_ = MotionCardTemplate::bold;
    const auto joined = MotionCardRenderer::layOutTitle(card, QRectF(0, 0, 1280, 720));
    ASSERT_EQ(joined.lines.size(), 1u);
    EXPECT_EQ(joined.lines[0].words, (QStringList{"HELLO", "WORLD"}));
    EXPECT_DOUBLE_EQ(joined.size, std::min(0.09 * 1280, 0.115 * 720));
    EXPECT_DOUBLE_EQ(joined.kern, -0.015 * joined.size);
    card.size = MotionCardSize::large;
    EXPECT_DOUBLE_EQ(MotionCardRenderer::layOutTitle(card, QRectF(0, 0, 1280, 720)).size,
                     0.115 * 720 * 1.22);
}

TEST(MotionCardRenderer, WhenACardShows) {
    ensureGuiApplication();
    const MotionCard card = titled("Release notes", "Version 4");
    // The outro fades in over 0.45 s: nothing at age 0, opaque from 0.45 s on, never leaving.
    EXPECT_TRUE(untouched(drawnCard({card, 0, 0, true})));
    const QImage outro = drawnCard({card, 0.45, 0, true});
    EXPECT_EQ(qAlpha(outro.pixel(2, 2)), 255);
    EXPECT_NE(outro.pixel(2, 2), qRgb(0, 255, 0));
    EXPECT_EQ(drawnCard({card, 9, 0, true}).pixel(2, 2),
              drawnCard({card, 0.6, 0, true}).pixel(2, 2));

    // The intro is fully there at age 0, before any word has come up.
    const QImage intro = drawnCard({card, 0, 0, false});
    EXPECT_EQ(intro.pixel(2, 2), outro.pixel(2, 2));
    QImage background = drawnCard({titled(" "), 0, 0, false});
    EXPECT_EQ(intro, background);
    EXPECT_NE(drawnCard({card, 2, 0, false}), background);

    // Gone once it has left; a rect of 1 unit draws nothing.
    EXPECT_TRUE(untouched(drawnCard({card, 2, 1, false})));
    EXPECT_TRUE(untouched(drawnCard({card, 2, 0, false}, {1, 200})));
    // Half-way out, the ground shows through.
    const QColor half = drawnCard({card, 2, 0.5, false}).pixelColor(2, 2);
    EXPECT_GT(half.green(), 100);
}

// The outro's subtitle on its solid white pill: a subtitle wider than the line ends in an
// ellipsis, and the pill is then 0.82 w + 2.2 U wide.
TEST(MotionCardRenderer, ALongSubtitleIsCutToTheLine) {
    ensureGuiApplication();
    const MotionCard card = titled("", std::string(60, 'w') + " and more");
    const QImage image = drawnCard({card, 5, 0, true}, {640, 360});
    QRect pill;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qRed(image.pixel(x, y)) > 200) pill |= QRect(x, y, 1, 1);
    const double U =
        std::max(0.4 * std::min(0.09 * 640, 0.115 * 360), std::min(0.026 * 640, 0.03 * 360));
    EXPECT_NEAR(pill.width(), 0.82 * 640 + 2.2 * U, 2);
    EXPECT_NEAR(pill.center().x(), 320, 1.5);
    EXPECT_NEAR(pill.center().y(), 180, 1.5);  // the subtitle alone is centred
    EXPECT_NEAR(pill.height(), 1.25 * U + 2 * 0.62 * U, 2);
}

// Our own reference pictures of every template in every look at a few ages, looked at when
// they were made and kept in data/. Text may rasterise a little differently between font
// set-ups, hence the tolerance.
TEST(MotionCardRenderer, ReferencePictures) {
    ensureGuiApplication();
    const std::pair<MotionCardTemplate, const char*> templates[] = {
        {MotionCardTemplate::classic, "classic"},
        {MotionCardTemplate::badge, "badge"},
        {MotionCardTemplate::bar, "bar"},
        {MotionCardTemplate::bold, "bold"}};
    const std::pair<MotionCardLook, const char*> looks[] = {{MotionCardLook::dark, "dark"},
                                                            {MotionCardLook::light, "light"},
                                                            {MotionCardLook::blue, "blue"},
                                                            {MotionCardLook::warm, "warm"}};
    // Every template in every look at rest; on one look each, the words coming up and the
    // outro with its subtitle pill.
    for (std::size_t k = 0; k < std::size(templates); ++k) {
        for (std::size_t l = 0; l < std::size(looks); ++l) {
            MotionCard card = titled("1,250+ teams ship with Kestrel", "Now on every desktop");
            card.template_ = templates[k].first;
            card.look = looks[l].first;
            card.alignsLeft = card.look == MotionCardLook::warm;
            struct Moment {
                double age;
                bool isEnd;
                const char* name;
                bool shown;
            };
            for (const Moment& m :
                 {Moment{2.0, false, "intro", true}, Moment{0.45, false, "rising", k == l},
                  Moment{2.0, true, "outro", (k + 1) % 4 == l}}) {
                if (!m.shown) continue;
                const std::string name = std::string("card-") + templates[k].second + "-" +
                                         looks[l].second + "-" + m.name;
                SCOPED_TRACE(name);
                EXPECT_TRUE(test_support::matchesGoldenImage(drawnCard({card, m.age, 0, m.isEnd}),
                                                             KC_MOTION_TEST_DATA, name, 8, 0.02));
            }
        }
    }
}

}  // namespace
}  // namespace motion
