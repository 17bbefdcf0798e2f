#include "capture/ScrollStitcher.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "support/QtTestApplication.h"

namespace capture {
namespace {

using Step = ScrollStitchStep;

std::uint32_t mix(std::uint32_t a, std::uint32_t b)
{
    std::uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u + (a << 6) + (a >> 2));
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

QRgb grey(int value)
{
    return qRgb(value, value, value);
}

// One row of "text": dark glyph stripes of varied shade on a light ground, different for every
// seed. Lines of 13 text rows are separated by 5 blank rows, as on a page of prose.
QRgb textPixel(std::uint32_t seed, int row, int x)
{
    const int line = row / 18;
    if (row % 18 >= 13)
        return grey(246);
    const std::uint32_t word = mix(seed * 7919u + line, x / 37);
    if (word % 5 == 0)
        return grey(246);  // a space between words
    const std::uint32_t glyph = mix(seed * 104729u + row, x / 3);
    return glyph % 3 == 0 ? grey(246) : qRgb(20 + glyph % 90, 30 + (glyph >> 8) % 90,
                                             40 + (glyph >> 16) % 90);
}

// A scrolling page: `rows` rows of text. Row r of the page shows text line `lineSeed(r)`, so a
// page can repeat a passage or be periodic.
template <typename RowSeed>
QImage makePage(int width, int rows, RowSeed rowSeed)
{
    QImage page(width, rows, QImage::Format_RGB32);
    for (int y = 0; y < rows; ++y) {
        const auto [seed, row] = rowSeed(y);
        auto* line = reinterpret_cast<QRgb*>(page.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = textPixel(seed, row, x);
    }
    return page;
}

QImage plainPage(int width, int rows, std::uint32_t seed = 1)
{
    return makePage(width, rows, [seed](int y) { return std::pair{seed, y}; });
}

// The area that is captured: a fixed header and footer, a side bar that never moves on the
// left, the scrolling pane, and a scroll-bar strip at the right edge whose thumb follows the
// scroll position. The scroll bar sits in the 16 columns the signatures leave out.
struct Layout {
    int width = 304;
    int header = 24;
    int footer = 30;
    int content = 186;
    int sideBar = 48;  // eight whole bins of 6 columns
    bool sideBarText = false;  // lines of text that stay put in place of plain colours
    int strip = 16;

    int frameHeight() const { return header + content + footer; }
    int columns() const { return width - strip; }
};

// `contentRows` rows of the page from `offset`, framed by the layout. A frame uses the
// layout's content height; the expected stitch of a whole run uses the height it covered.
QImage compose(const QImage& page, int offset, int contentRows, const Layout& l)
{
    const int rows = l.header + contentRows + l.footer;
    const int travel = std::max(1, page.height() - l.content);
    const int thumbTop = l.header + offset * (l.content - 40) / travel;
    QImage out(l.width, rows, QImage::Format_RGB32);
    for (int y = 0; y < rows; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        const bool inHeader = y < l.header;
        const bool inFooter = y >= l.header + contentRows;
        for (int x = 0; x < l.width; ++x) {
            if (inHeader)
                line[x] = textPixel(1000, y + 3, x);
            else if (inFooter)
                line[x] = textPixel(2000, y - (l.header + contentRows), x);
            else if (x >= l.columns())
                line[x] = (y >= thumbTop && y < thumbTop + 40) ? grey(90) : grey(214);
            else if (x < l.sideBar)
                line[x] = l.sideBarText ? textPixel(3000, y, x)
                                        : qRgb(40 + (x * 37) % 160, 60, 90 + (x * 11) % 120);
            else
                line[x] = page.pixel(x, offset + y - l.header);
        }
    }
    return out;
}

// Whether `image` shows exactly the columns [x0, x0 + image width) of `expected`.
::testing::AssertionResult sameColumns(const QImage& image, const QImage& expected, int x0)
{
    if (image.height() != expected.height())
        return ::testing::AssertionFailure()
               << "height " << image.height() << ", expected " << expected.height();
    int wrongRows = 0;
    int firstWrong = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) & 0xFFFFFF) != (expected.pixel(x0 + x, y) & 0xFFFFFF)) {
                ++wrongRows;
                if (firstWrong < 0)
                    firstWrong = y;
                break;
            }
        }
    }
    if (wrongRows > 0)
        return ::testing::AssertionFailure()
               << wrongRows << " rows differ, the first at row " << firstWrong;
    return ::testing::AssertionSuccess();
}

struct Move {
    int offset;  // scroll position of the frame
    Step expected;
};

// Runs the frames through a stitcher, the way a capture with no usable wheel distance does:
// no hint, every shift searched.
std::unique_ptr<ScrollStitcher> stitchRun(const QImage& page, const Layout& l,
                                          const std::vector<Move>& moves, int maxPixels = 0,
                                          int firstOffset = 0)
{
    auto stitcher = ScrollStitcher::create(compose(page, firstOffset, l.content, l), l.strip,
                                           maxPixels > 0 ? maxPixels
                                                         : ScrollStitcher::kDefaultMaxPixels);
    if (!stitcher)
        return nullptr;
    for (const Move& move : moves) {
        SCOPED_TRACE("frame at " + std::to_string(move.offset));
        EXPECT_EQ(stitcher->add(compose(page, move.offset, l.content, l), 0, true),
                  move.expected);
    }
    return stitcher;
}

// ---------------------------------------------------------------------------------------------

TEST(ScrollStitchStepTest, PrintsCaseNameAndRowCount)
{
    EXPECT_EQ(toString(Step::grew(42)), "grew(42)");
    EXPECT_EQ(toString(Step::shrank(7)), "shrank(7)");
    EXPECT_EQ(toString(Step::started()), "started");
    EXPECT_EQ(toString(Step::unchanged()), "unchanged");
    EXPECT_EQ(toString(Step::lost()), "lost");
    EXPECT_EQ(toString(Step::full()), "full");
}

TEST(ScrollStitcherTest, StartsOnlyWithAFrameOfAtLeastTwoByEightyOneAndSetsItsLimits)
{
    struct Case {
        const char* name;
        int width, height;
        std::int64_t maxPixels;
        int heightLimit;  // 0: no stitcher
    };
    const Case cases[] = {
        {"80 rows is too short", 300, 80, 120'000'000, 0},
        {"1 column is too narrow", 1, 200, 120'000'000, 0},
        {"81 rows are enough", 300, 81, 120'000'000, 65000},
        {"1000 wide keeps the row cap", 1000, 81, 120'000'000, 65000},
        {"2000 wide is bound by the pixel budget", 2000, 81, 120'000'000, 60000},
        {"a frame taller than the budget allows", 100, 300, 100 * 200, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage frame(c.width, c.height, QImage::Format_RGB32);
        frame.fill(Qt::white);
        const auto stitcher = ScrollStitcher::create(frame, 16, c.maxPixels);
        if (c.heightLimit == 0) {
            EXPECT_EQ(stitcher, nullptr);
            continue;
        }
        ASSERT_NE(stitcher, nullptr);
        EXPECT_EQ(stitcher->heightLimit(), c.heightLimit);
        EXPECT_EQ(stitcher->height(), c.height);
    }
}

// The page holds one passage twice, 400 rows apart: a matcher looking for each new frame in
// the whole stitched picture would put the second copy over the first. The run scrolls down,
// stands still, scrolls back up and down again; the picture is the page, exact to the pixel,
// between the fixed header and the newest footer, with the side bar beside it as the first
// frame showed it and without the scroll bar.
TEST(ScrollStitcherTest, StitchesAScrolledPageExactlyAroundFixedRowsAndColumns)
{
    const Layout l;
    const QImage page = makePage(l.width, 1000, [](int y) {
        const bool repeated = (y >= 150 && y < 330) || (y >= 550 && y < 730);
        return repeated ? std::pair{7, (y - 150) % 400} : std::pair{1, y};
    });
    const std::vector<Move> moves = {
        {60, Step::grew(60)},   {60, Step::unchanged()}, {130, Step::grew(70)},
        {90, Step::shrank(40)}, {190, Step::grew(100)},  {290, Step::grew(100)},
        {380, Step::grew(90)},  {470, Step::grew(90)},   {560, Step::grew(90)},
        {650, Step::grew(90)},  {740, Step::grew(90)},   {814, Step::grew(74)},
    };
    const auto stitcher = stitchRun(page, l, moves);
    ASSERT_NE(stitcher, nullptr);

    const int last = moves.back().offset;
    const QImage expected = compose(page, 0, last + l.content, l);
    EXPECT_EQ(stitcher->height(), expected.height());
    EXPECT_TRUE(stitcher->sawScrollBar());

    // Bins 8 to 47 moved (6 columns a bin); the side bar's colours run down its columns. The
    // picture ends where the signatures end, the scroll-bar strip dropped.
    const QImage image = stitcher->makeImage();
    EXPECT_EQ(image.width(), l.columns());
    EXPECT_TRUE(sameColumns(image, expected, 0));
}

// Many moves of 37 to 136 rows under a 24-row header: the rows redrawn above the old footer
// must never reach into the new frame's header, and the sub-row estimates of exact matches must
// not add up to a row that was never scrolled.
TEST(ScrollStitcherTest, StaysExactOverALongRunOfWholeRowMoves)
{
    const Layout l;
    const QImage page = plainPage(l.width, 4200, 5);
    std::vector<Move> moves;
    int offset = 0;
    for (int i = 0; offset + 140 < page.height() - l.content; ++i) {
        const int shift = 37 + (i * 53) % 100;
        offset += shift;
        moves.push_back({offset, Step::grew(shift)});
    }
    const auto stitcher = stitchRun(page, l, moves);
    ASSERT_NE(stitcher, nullptr);
    EXPECT_TRUE(sameColumns(stitcher->makeImage(), compose(page, 0, offset + l.content, l), 0));
}

// The pointer resting on the page moves a little between frames and a spinner changes its
// shade, both in rows that are already on the canvas: no row of the pane repeats exactly from
// one frame to the next there. The shifts are still found and the picture is the page, exact
// to the pixel, whether every shift is searched or a hint is followed.
TEST(ScrollStitcherTest, StaysExactWhileThePointerMovesAndASpinnerTurnsOverThePage)
{
    // An area large enough that the pointer is pointer-sized in it.
    Layout l;
    l.width = 592;  // bins of 12 columns
    l.sideBar = 96;
    l.content = 420;
    const QImage page = plainPage(l.width, 1400, 11);
    const auto disturbed = [&](int offset, int i) {
        QImage frame = compose(page, offset, l.content, l);
        for (int y = 0; y < 14; ++y) {
            for (int x = 0; x < 9; ++x)
                frame.setPixel(140 + 23 * i + x, l.header + 10 + 7 * i + y, grey(15));
        }
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 12; ++x)
                frame.setPixel(420 + x, l.header + 40 + y, qRgb(60 * i % 256, 200, 40 * i % 256));
        }
        return frame;
    };
    const int offsets[] = {45, 95, 140, 190, 250, 300, 420, 530};
    for (const bool exhaustive : {true, false}) {
        SCOPED_TRACE(exhaustive ? "every shift searched" : "hint followed");
        auto stitcher = ScrollStitcher::create(compose(page, 0, l.content, l), l.strip);
        ASSERT_NE(stitcher, nullptr);
        int previous = 0;
        int i = 1;
        for (const int offset : offsets) {
            const int shift = offset - previous;
            // A wheel distance a little off the real move.
            const int hint = exhaustive ? 0 : shift + 5;
            EXPECT_EQ(stitcher->add(disturbed(offset, i++), hint, exhaustive), Step::grew(shift));
            previous = offset;
        }
        // Only an exhaustive match learns which columns move; the scroll bar is dropped either
        // way.
        const QImage image = stitcher->makeImage();
        EXPECT_EQ(image.width(), l.columns());
        EXPECT_TRUE(sameColumns(image, compose(page, 0, previous + l.content, l), 0));
    }
}

// Columns that look the same at the same place in two frames may still have scrolled (lines that
// share their words); a side bar of text that stays put has not. Stitched, it would show its
// lower rows again and again beside the page: the picture shows it as the first frame did,
// down to the footer, and that frame's last row of it on below.
TEST(ScrollStitcherTest, ShowsASideBarOfTextThatStaysPutAsTheFirstFrameShowedIt)
{
    Layout l;
    l.sideBarText = true;
    l.strip = 0;
    const QImage page = plainPage(l.width, 600);
    const auto stitcher = stitchRun(page, l, {{100, Step::grew(100)}, {160, Step::grew(60)}});
    ASSERT_NE(stitcher, nullptr);
    const QImage image = stitcher->makeImage();
    ASSERT_EQ(image.width(), l.width);

    QImage expected = compose(page, 0, 160 + l.content, l);
    const QImage first = compose(page, 0, l.content, l);
    const int aboveFooter = l.frameHeight() - l.footer;
    for (int y = 0; y < expected.height() - l.footer; ++y) {
        for (int x = 0; x < l.sideBar; ++x)
            expected.setPixel(x, y, first.pixel(x, std::min(y, aboveFooter - 1)));
    }
    EXPECT_TRUE(sameColumns(image, expected, 0));
}

// A listing whose later lines are longer (numbers that gain a digit): the first, exhaustive
// match sees the pane's short lines only, and the matches near the hint that follow see the
// longer ones come in. Those columns are stitched with the page too, not shown as the first
// frame showed them (blank).
TEST(ScrollStitcherTest, KeepsTheColumnsOfLongerLinesThatComeInLater)
{
    Layout l;
    l.strip = 0;
    constexpr int kShortLines = 220;  // the pane's columns the first lines reach
    const QImage text = plainPage(l.width, 800);
    QImage page = text;
    for (int y = 0; y < 400; ++y) {
        auto* line = reinterpret_cast<QRgb*>(page.scanLine(y));
        for (int x = kShortLines; x < l.width; ++x)
            line[x] = grey(246);
    }
    auto stitcher = ScrollStitcher::create(compose(page, 0, l.content, l), l.strip);
    ASSERT_NE(stitcher, nullptr);
    ASSERT_EQ(stitcher->add(compose(page, 60, l.content, l), 0, true), Step::grew(60));
    for (int offset = 120; offset <= 600; offset += 60) {
        SCOPED_TRACE(offset);
        ASSERT_EQ(stitcher->add(compose(page, offset, l.content, l), 60, false), Step::grew(60));
    }
    const QImage image = stitcher->makeImage();
    EXPECT_EQ(image.width(), l.width);
    EXPECT_TRUE(sameColumns(image, compose(page, 0, 600 + l.content, l), 0));
}

TEST(ScrollStitcherTest, KeepsTheFullWidthWhileEveryColumnMovesAndNoScrollBarShows)
{
    Layout l;
    l.sideBar = 0;
    l.strip = 0;
    const QImage page = plainPage(l.width, 600);
    const auto stitcher = stitchRun(page, l, {{100, Step::grew(100)}, {160, Step::grew(60)}});
    ASSERT_NE(stitcher, nullptr);
    EXPECT_FALSE(stitcher->sawScrollBar());
    const QImage image = stitcher->makeImage();
    EXPECT_EQ(image.width(), l.width);
    EXPECT_TRUE(sameColumns(image, compose(page, 0, 160 + l.content, l), 0));
}

TEST(ScrollStitcherTest, ScrollingBackUpNeedsAWholeFrameLeftOnTheCanvas)
{
    const Layout l;
    const QImage page = plainPage(l.width, 600);
    // 30 rows more than a frame: going back 50 would cut into the first frame.
    const auto shortRun =
        stitchRun(page, l, {{130, Step::grew(30)}, {80, Step::unchanged()}}, 0, 100);
    ASSERT_NE(shortRun, nullptr);
    EXPECT_EQ(shortRun->height(), l.frameHeight() + 30);
    // The move back was not applied, so the next frame is matched with the one at 130.
    EXPECT_EQ(shortRun->add(compose(page, 150, l.content, l), 0, true), Step::grew(20));

    const auto longRun =
        stitchRun(page, l, {{150, Step::grew(50)}, {100, Step::shrank(50)}}, 0, 100);
    ASSERT_NE(longRun, nullptr);
    EXPECT_EQ(longRun->height(), l.frameHeight());
    const QImage expected = compose(page, 100, l.content, l);
    EXPECT_TRUE(sameColumns(longRun->makeImage(), expected, 0));
}

TEST(ScrollStitcherTest, StopsAtTheHeightLimitAndKeepsMatchingTheLastAcceptedFrame)
{
    const Layout l;
    const QImage page = plainPage(l.width, 600);
    // A limit of 400 rows: 240 + 100 fit, another 100 do not, 50 more still do.
    const auto stitcher = stitchRun(page, l,
                                    {{100, Step::grew(100)}, {200, Step::full()},
                                     {150, Step::grew(50)}, {250, Step::full()}},
                                    l.width * 400);
    ASSERT_NE(stitcher, nullptr);
    EXPECT_EQ(stitcher->height(), 390);
    EXPECT_TRUE(sameColumns(stitcher->makeImage(), compose(page, 0, 150 + l.content, l), 0));
}

TEST(ScrollStitcherTest, RefusesFramesItCannotTrust)
{
    const Layout l;
    const QImage page = plainPage(l.width, 600);
    auto stitcher = ScrollStitcher::create(compose(page, 0, l.content, l), l.strip);
    ASSERT_NE(stitcher, nullptr);

    QImage otherSize(l.width, l.frameHeight() + 1, QImage::Format_RGB32);
    otherSize.fill(Qt::white);
    EXPECT_EQ(stitcher->add(otherSize, 0, true), Step::lost());
    // A different page shares no rows with the last frame.
    EXPECT_EQ(stitcher->add(compose(plainPage(l.width, 600, 99), 0, l.content, l), 0, true),
              Step::lost());
    EXPECT_EQ(stitcher->height(), l.frameHeight());
    EXPECT_FALSE(stitcher->lastShift());
    // Still matched against the first frame.
    EXPECT_EQ(stitcher->add(compose(page, 40, l.content, l), 0, true), Step::grew(40));
}

// Every 20 rows the page repeats, so a shift and the shifts 20 rows either side match equally
// well. Only a previous shift clearly nearer one of them decides.
TEST(ScrollStitcherTest, ResolvesRepeatingRowsOnlyByAClearlyNearerEarlierShift)
{
    struct Case {
        const char* name;
        int earlierShift;  // 0: none; else learnt through a hinted search first
        Step expected;
    };
    const Case cases[] = {
        {"no earlier shift", 0, Step::lost()},
        {"earlier shift equal", 48, Step::grew(48)},
        {"earlier shift 3 away", 45, Step::grew(48)},
        {"earlier shift halfway between two", 58, Step::lost()},
    };
    Layout l;
    l.header = l.footer = l.sideBar = l.strip = 0;
    l.content = 200;
    const QImage page = makePage(l.width, 800, [](int y) { return std::pair{3, y % 20}; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto stitcher = ScrollStitcher::create(compose(page, 0, l.content, l), 0);
        ASSERT_NE(stitcher, nullptr);
        int at = 0;
        if (c.earlierShift > 0) {
            at = c.earlierShift;
            ASSERT_EQ(stitcher->add(compose(page, at, l.content, l), c.earlierShift, false),
                      Step::grew(c.earlierShift));
        }
        EXPECT_EQ(stitcher->add(compose(page, at + 48, l.content, l), 0, true), c.expected);
    }
}

TEST(ScrollStitcherTest, FollowsAnExpectedShiftAndFlagsPoorGuesses)
{
    struct Case {
        const char* name;
        int shift;
        int hint;
    };
    const Case cases[] = {
        {"on the hint", 60, 60},
        {"inside the window below the hint", 50, 60},
        {"inside the window above the hint", 110, 100},
        // The window reaches 16 rows either side of 60 and 20 either side of 100; the far
        // group looks further down, so a match on the lower edge is a true one.
        {"on the lower edge of a narrow window", 44, 60},
        {"on the lower edge of a wide window", 80, 100},
    };
    const Layout l;
    const QImage page = plainPage(l.width, 600);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto stitcher = ScrollStitcher::create(compose(page, 0, l.content, l), l.strip);
        ASSERT_NE(stitcher, nullptr);
        EXPECT_EQ(stitcher->add(compose(page, c.shift, l.content, l), c.hint, false),
                  Step::grew(c.shift));
        EXPECT_FALSE(stitcher->guessed());
        EXPECT_TRUE(sameColumns(stitcher->makeImage(), compose(page, 0, c.shift + l.content, l),
                                0));
    }

    auto stitcher = ScrollStitcher::create(compose(page, 0, l.content, l), l.strip);
    ASSERT_NE(stitcher, nullptr);
    // A page that shares nothing with the last frame: nothing near the hint matches and the
    // search of every shift finds nothing either, so the frame is lost (and flagged), never
    // stitched at the hint's guess.
    const QImage unrelated = compose(plainPage(l.width, 600, 99), 0, l.content, l);
    const int before = stitcher->height();
    EXPECT_EQ(stitcher->add(unrelated, 60, false), Step::lost());
    EXPECT_TRUE(stitcher->guessed());
    EXPECT_EQ(stitcher->height(), before);
    EXPECT_EQ(stitcher->add(compose(page, 60, l.content, l), 60, false), Step::grew(60));
    EXPECT_FALSE(stitcher->guessed());
}

// An expected shift that leaves too few rows between the fixed header and footer to compare
// (the frame's 186 scrolling rows, less the hint) tells nothing about the match: with no row
// left its cost is 0 / 0, and a few plain rows match at any shift. Such a frame is searched
// again over every shift, and lost when that finds nothing, never stitched at the hint.
TEST(ScrollStitcherTest, AHintThatLeavesTooFewRowsToCompareIsAPoorMatch)
{
    struct Case {
        const char* name;
        int hint;
        int shift;  // how far the page moved
        Step expected;
    };
    const Case cases[] = {
        {"no row left at the hint", 190, 200, Step::lost()},
        {"two plain rows left at the hint", 184, 190, Step::lost()},
        {"forty rows left at the hint", 146, 146, Step::grew(146)},
    };
    const Layout l;
    // Page rows 170 to 239 are plain, so the last rows of the first frame and the first ones
    // of a frame 190 rows on look alike.
    QImage page = plainPage(l.width, 600);
    for (int y = 170; y < 240; ++y) {
        auto* line = reinterpret_cast<QRgb*>(page.scanLine(y));
        std::fill(line, line + l.width, grey(246));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto stitcher = ScrollStitcher::create(compose(page, 0, l.content, l), l.strip);
        ASSERT_NE(stitcher, nullptr);
        const int before = stitcher->height();
        EXPECT_EQ(stitcher->add(compose(page, c.shift, l.content, l), c.hint, false), c.expected);
        if (c.expected == Step::lost()) {
            EXPECT_TRUE(stitcher->guessed());
            EXPECT_EQ(stitcher->height(), before);
        } else {
            EXPECT_FALSE(stitcher->guessed());
            // Left of the scroll-bar strip, whose thumb one picture can't show as two frames do.
            const QImage stitched = stitcher->makeImage();
            EXPECT_TRUE(sameColumns(stitched.copy(0, 0, l.columns(), stitched.height()),
                                    compose(page, 0, c.shift + l.content, l), 0));
        }
    }
}

// A hint that is wrong (the page moved further than expected, beyond the window searched
// near the hint) shows in the match's quality: every shift is searched and the page comes
// out right, frame after frame, instead of short by the difference each time.
TEST(ScrollStitcherTest, AWrongHintGivesTheRightPage)
{
    struct Case {
        const char* name;
        int shift;
        int hint;
    };
    const Case cases[] = {
        {"far past a narrow window", 100, 60},
        {"just past a narrow window", 80, 60},
        {"far past a wide window", 130, 100},
    };
    const Layout l;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int frames = 4;
        const QImage page = plainPage(l.width, l.content + frames * c.shift);
        auto stitcher = ScrollStitcher::create(compose(page, 0, l.content, l), l.strip);
        ASSERT_NE(stitcher, nullptr);
        for (int i = 1; i <= frames; ++i) {
            SCOPED_TRACE(i);
            ASSERT_EQ(stitcher->add(compose(page, i * c.shift, l.content, l), c.hint, false),
                      Step::grew(c.shift));
            EXPECT_FALSE(stitcher->guessed());
        }
        EXPECT_TRUE(sameColumns(stitcher->makeImage(),
                                compose(page, 0, frames * c.shift + l.content, l), 0));
    }
}

// A terminal of lines that differ only in their numbers ("line 127 the quick brown fox ..."),
// scrolled by whole lines: ten lines on, every row of the frame shows the same words at the
// same place as before and only a digit or two differ. That is a page that moved, not one that
// stands still, whether the search follows the expected shift or tries every shift; the
// picture holds every line once, down to the last one shown.
TEST(ScrollStitcherTest, LinesThatDifferOnlyInTheirNumbersAreFollowedLineByLine)
{
    testing_support::ensureApplication();
    constexpr int kPitch = 17;
    constexpr int kWidth = 480;
    constexpr int kFrameLines = 32;
    QImage page(kWidth, 400 * kPitch, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        QFont font("DejaVu Sans Mono");
        font.setPixelSize(13);
        painter.setFont(font);
        painter.setPen(Qt::black);
        for (int line = 0; line < 400; ++line) {
            painter.drawText(QPointF(2, line * kPitch + 13),
                             QString("line %1 the quick brown fox jumps over the lazy dog")
                                 .arg(line + 1));
        }
    }
    const auto frameAt = [&](int line) {
        return page.copy(0, line * kPitch, kWidth, kFrameLines * kPitch);
    };

    struct Case {
        const char* name;
        int firstLine;
        bool exhaustive;
    };
    const Case cases[] = {
        {"near the expected shift, two-digit lines", 20, false},
        {"near the expected shift, three-digit lines", 110, false},
        {"every shift, three-digit lines", 110, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto stitcher = ScrollStitcher::create(frameAt(c.firstLine), 16);
        ASSERT_NE(stitcher, nullptr);
        // The first click moves five lines and is searched in full, as a capture learns the
        // distance of a click; then ten lines at a time.
        ASSERT_EQ(stitcher->add(frameAt(c.firstLine + 5), 0, true), Step::grew(5 * kPitch));
        int line = c.firstLine + 5;
        for (int step = 0; step < 8; ++step) {
            line += 10;
            SCOPED_TRACE(line);
            ASSERT_EQ(stitcher->add(frameAt(line), c.exhaustive ? 0 : 10 * kPitch, c.exhaustive),
                      Step::grew(10 * kPitch));
        }
        const QImage image = stitcher->makeImage();
        const int rows = (line - c.firstLine + kFrameLines) * kPitch;
        const QImage expected = page.copy(0, c.firstLine * kPitch, kWidth, rows);
        ASSERT_EQ(image.height(), rows);
        // The words that never move may be cut away with the margins; what is kept is the page.
        bool same = false;
        for (int x0 = 0; x0 + image.width() <= kWidth && !same; ++x0)
            same = sameColumns(image, expected, x0);
        EXPECT_TRUE(same);
    }
}

// A pager in a terminal, scrolled by hand one to three lines at a time: below the text its
// prompt, in reverse video, counts the top line ("line 9", "line 12", "line 100"). The prompt
// stays where it is while its number changes, and gains a digit now and then, which moves the
// rest of it along: it is a fixed footer all the same. Every move is followed, and the picture
// is the page, each line once, ending with the newest prompt.
TEST(ScrollStitcherTest, APromptThatCountsTheLinesBelowThePageIsAFixedFooter)
{
    testing_support::ensureApplication();
    constexpr int kPitch = 17;
    constexpr int kWidth = 644;
    constexpr int kTextLines = 29;
    QFont font("DejaVu Sans Mono");
    font.setPixelSize(13);
    const char* const words[] = {"shell", "option", "the", "command", "is", "read", "from",
                                 "a", "file", "when", "interactive", "and", "variable",
                                 "set", "of", "builtin", "arguments", "expansion", "to", "in"};
    QImage page(kWidth, 200 * kPitch, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        painter.setFont(font);
        painter.setPen(Qt::black);
        for (int line = 0; line < 200; ++line) {
            QString text = QString(" ").repeated(int(mix(line, 1) % 8));
            for (int word = 0; text.size() < 60 + int(mix(line, 2) % 18); ++word)
                text += QString(words[mix(line, word + 3) % 20]) + " ";
            painter.drawText(QPointF(2, line * kPitch + 13), text);
        }
    }
    const auto frameAt = [&](int line) {
        QImage frame(kWidth, (kTextLines + 1) * kPitch, QImage::Format_RGB32);
        frame.fill(Qt::white);
        QPainter painter(&frame);
        painter.drawImage(0, 0, page.copy(0, line * kPitch, kWidth, kTextLines * kPitch));
        painter.setFont(font);
        const QString prompt =
            QString("Manual page bash(1) line %1 (press h for help or q to quit)").arg(line + 1);
        const QRectF band(2, kTextLines * kPitch, QFontMetricsF(font).horizontalAdvance(prompt),
                          kPitch);
        painter.fillRect(band, Qt::black);
        painter.setPen(Qt::white);
        painter.drawText(QPointF(2, kTextLines * kPitch + 13), prompt);
        return frame;
    };

    auto stitcher = ScrollStitcher::create(frameAt(0), 16);
    ASSERT_NE(stitcher, nullptr);
    int line = 0;
    // Past "line 9" and "line 99", where the prompt grows by a digit.
    for (int press = 0; line < 104; ++press) {
        const int lines = 1 + press % 3;
        line += lines;
        SCOPED_TRACE(line);
        ASSERT_EQ(stitcher->add(frameAt(line), 0, true), Step::grew(lines * kPitch));
    }
    const QImage image = stitcher->makeImage();
    const int textRows = (line + kTextLines) * kPitch;
    ASSERT_EQ(image.width(), kWidth);
    ASSERT_EQ(image.height(), textRows + kPitch);
    EXPECT_TRUE(sameColumns(image.copy(0, 0, kWidth, textRows), page.copy(0, 0, kWidth, textRows),
                            0));
    const QImage newest = frameAt(line);
    EXPECT_TRUE(sameColumns(image.copy(0, textRows, kWidth, kPitch),
                            newest.copy(0, kTextLines * kPitch, kWidth, kPitch), 0));
}

// A page that really moved by a fraction of a row, as it does after smooth scrolling at a
// fractional scale: the fractions add up until they make a whole row.
TEST(ScrollStitcherTest, CarriesFractionsOfARowBetweenMatches)
{
    const int width = 200;
    const int rows = 200;
    const auto frameAt = [&](double offset) {
        QImage frame(width, rows, QImage::Format_RGB32);
        for (int y = 0; y < rows; ++y) {
            const double v = offset + y;
            for (int x = 0; x < width; ++x) {
                const double shade = 128 + 50 * std::sin(v * 0.035 + x * 0.37)
                                     + 40 * std::sin(v * 0.011 * (1 + x % 5) + 2 * x);
                frame.setPixel(x, y, grey(std::clamp(static_cast<int>(std::lround(shade)), 0,
                                                     255)));
            }
        }
        return frame;
    };
    auto stitcher = ScrollStitcher::create(frameAt(0), 0);
    ASSERT_NE(stitcher, nullptr);
    EXPECT_EQ(stitcher->add(frameAt(10.45), 0, true), Step::grew(10));
    EXPECT_EQ(stitcher->add(frameAt(20.9), 0, true), Step::grew(11));
    EXPECT_EQ(stitcher->height(), rows + 21);
}

TEST(ScrollStitcherTest, WithoutSampledColumnsOnlyAStillPageIsRecognised)
{
    Layout l;
    l.sideBar = 0;
    const QImage page = plainPage(l.width, 600);
    auto stitcher = ScrollStitcher::create(compose(page, 0, l.content, l), l.width);
    ASSERT_NE(stitcher, nullptr);
    EXPECT_EQ(stitcher->columns(), 1);
    EXPECT_EQ(stitcher->add(compose(page, 0, l.content, l), 0, true), Step::unchanged());
    EXPECT_EQ(stitcher->add(compose(page, 60, l.content, l), 0, true), Step::lost());
}

TEST(ScrollStitcherTest, AnImageTakenMidwayIsNotChangedByLaterFrames)
{
    const Layout l;
    const QImage page = plainPage(l.width, 600);
    auto stitcher = ScrollStitcher::create(compose(page, 0, l.content, l), l.strip);
    ASSERT_NE(stitcher, nullptr);
    ASSERT_EQ(stitcher->add(compose(page, 100, l.content, l), 0, true), Step::grew(100));
    const QImage before = stitcher->makeImage();
    const QImage copy = before.copy();
    ASSERT_EQ(stitcher->add(compose(page, 60, l.content, l), 0, true), Step::shrank(40));
    ASSERT_EQ(stitcher->add(compose(page, 200, l.content, l), 0, true), Step::grew(140));
    EXPECT_EQ(before, copy);
    EXPECT_EQ(stitcher->makeImage().height(), l.frameHeight() + 200);
}

TEST(ScrollStitchWorkerTest, StartsWithTheFirstUsableFrameThenAddsToIt)
{
    const Layout l;
    const QImage page = plainPage(l.width, 600);
    ScrollStitchWorker worker(l.strip);
    EXPECT_TRUE(worker.makeImage().isNull());
    EXPECT_FALSE(worker.guessed());

    QImage tooShort(l.width, 80, QImage::Format_RGB32);
    tooShort.fill(Qt::white);
    const auto refused = worker.add(tooShort, 0, true);
    EXPECT_EQ(refused.step, Step::lost());
    EXPECT_EQ(refused.height, 0);
    EXPECT_FALSE(worker.hasStitcher());

    const auto started = worker.add(compose(page, 0, l.content, l), 0, true);
    EXPECT_EQ(started.step, Step::started());
    EXPECT_EQ(started.height, l.frameHeight());

    const auto grew = worker.add(compose(page, 70, l.content, l), 0, true);
    EXPECT_EQ(grew.step, Step::grew(70));
    EXPECT_EQ(grew.height, l.frameHeight() + 70);
    EXPECT_EQ(worker.lastShift(), 70);
    EXPECT_EQ(worker.makeImage().height(), l.frameHeight() + 70);
}

}  // namespace
}  // namespace capture
