#include "capture/TextReadingOrder.h"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using capture::TextReadingOrder;
using Fragments = std::vector<TextReadingOrder::Fragment>;

// The line height of most cases: every threshold is a multiple of it.
constexpr double h = 20;

TextReadingOrder::Fragment at(std::string text, double x, double y, double width = 60,
                              double height = h) {
    return {std::move(text), QRectF(x, y, width, height)};
}

struct Case {
    const char* name;
    Fragments fragments;
    std::string expected;
};

const std::vector<Case> kCases{
    {"Empty", {}, ""},
    {"OnlySpacesAndTabs", {at(" \t ", 0, 0), at("\t", 0, 40)}, ""},
    // U+2003 EM SPACE is a space separator like the ASCII space.
    {"OnlyUnicodeSpaces", {at("\u2003\u00a0", 0, 0)}, ""},
    {"SurroundingSpacesTrimmedAtTheEndOnly", {at("  word\u3000 ", 0, 0)}, "word"},
    {"WordGapBelowLineHeightIsASpace",
     {at("right", 60 + 0.8 * h, 0), at("left", 0, 0)},
     "left right"},
    {"WordGapAboveLineHeightIsATab", {at("left", 0, 0), at("right", 60 + 1.2 * h, 0)},
     "left\tright"},
    // Two blocks, each a column of one block: never a table.
    {"WideGapIsTwoColumns", {at("left", 0, 0), at("right", 60 + 2 * h, 0)}, "left\n\nright"},
    {"StackedLinesOfOneParagraph",
     {at("two", 0, 1.3 * h), at("one", 0, 0), at("three", 0, 2.6 * h)},
     "one\ntwo\nthree"},
    {"SingleLineParagraphsCloseTogether", {at("first", 0, 0), at("second", 0, 2.5 * h)},
     "first\nsecond"},
    {"SingleLineParagraphsFarApart", {at("first", 0, 0), at("second", 0, 3.5 * h)},
     "first\n\nsecond"},
    // The same 1.5 h gap, but the upper block has two lines: a blank line between.
    {"MultiLineParagraphGetsABlankLine",
     {at("one", 0, 0), at("two", 0, 1.3 * h), at("next", 0, 2.3 * h + 1.5 * h)},
     "one\ntwo\n\nnext"},
    // Two columns of two paragraphs each; the right one sits half a line lower, so its
    // paragraphs don't line up with the left ones within 0.4 h: read as columns, not a table.
    {"ColumnsReadOneAfterTheOther",
     {at("L1", 0, 0, 100), at("R1", 140, 10, 100), at("L2", 0, 26, 100),
      at("R2", 140, 36, 100), at("L3", 0, 80, 100), at("R3", 140, 120, 100)},
     "L1\nL2\n\nL3\n\nR1\nR2\n\nR3"},
    // Cells h apart vertically and 2 h apart horizontally: no two join, and the columns
    // align row by row.
    {"GridIsTabSeparatedRows",
     {at("a", 0, 0), at("b", 60 + 2 * h, 0), at("c", 0, 2 * h), at("d", 60 + 2 * h, 2 * h),
      at("e", 0, 4 * h), at("f", 60 + 2 * h, 4 * h)},
     "a\tb\nc\td\ne\tf"},
    // The left cell of the first row wraps onto two lines; its centre still lines up with the
    // right cell, and its lines join with a space inside the row.
    {"TableCellWithTwoLines",
     {at("wrapped", 0, 0), at("cell", 0, 1.3 * h), at("right", 100, 0.65 * h),
      at("below", 0, 3.3 * h), at("under", 100, 3.3 * h)},
     "wrapped cell\tright\nbelow\tunder"},
    // With the real median (0.5) the 0.8 gap would be two columns; the floor of 1 keeps
    // them one line.
    {"LineHeightFloorOfOne",
     {at("a", 0, 0, 2, 0.5), at("b", 2.8, 0, 2, 0.5)},
     "a b"},
    // Every fragment overlaps the next: one block, lines by centre distance.
    {"OverlappingFragmentsFormOneBlock",
     {at("b", 0, 10, 50), at("a", 0, 0, 50), at("c", 0, 25, 50)},
     "a b\nc"},
    {"FragmentWithoutFiniteRectIsLeftOut",
     {at("kept", 0, 0), at("lost", std::numeric_limits<double>::quiet_NaN(), 0)},
     "kept"},
    // A listing: each row a short first column ("Line 270") and its text, the rows 1.1 h apart,
    // so the numbers stack into one block and the texts into another. Its columns stand 2 h
    // apart: each row is one line, its cells apart.
    {"ListingRowsWithAShortFirstColumn",
     {at("Line 270", 0, 0, 60), at("Line 271", 0, 1.1 * h, 60), at("Line 272", 0, 2.2 * h, 60),
      at("the quick brown fox", 100, 0, 300), at("jumps over", 100, 1.1 * h, 300),
      at("the lazy dog", 100, 2.2 * h, 300)},
     "Line 270\tthe quick brown fox\nLine 271\tjumps over\nLine 272\tthe lazy dog"},
    // The same blocks with the texts 1.2 h after the numbers: one column, one row of two
    // blocks, joined as the blocks of one row are, more than a line apart.
    {"BlocksOfOneRowJoinOnOneLine",
     {at("Line 270", 0, 0, 60), at("Line 271", 0, 1.1 * h, 60), at("Line 272", 0, 2.2 * h, 60),
      at("the quick brown fox", 60 + 1.2 * h, 0, 300), at("jumps over", 60 + 1.2 * h, 1.1 * h, 300),
      at("the lazy dog", 60 + 1.2 * h, 2.2 * h, 300)},
     "Line 270\nLine 271\nLine 272\tthe quick brown fox\njumps over\nthe lazy dog"},
    // A file listing read column by column by the recogniser: permissions, links, owner, size
    // and name, each field a column of lines, the short ones beside wider ones. Each row is one
    // line, its fields apart; the listing's heading above it comes first.
    {"ListingOfSeveralFieldsIsReadRowByRow",
     {at("total 8", 0, 0, 70), at("-rw-r--r--", 0, 1.1 * h, 100),
      at("drwxr-xr-x", 0, 2.2 * h, 100), at("-rw-r--r--", 0, 3.3 * h, 100),
      at("1", 130, 1.1 * h, 10), at("10", 130, 2.2 * h, 20), at("1", 130, 3.3 * h, 10),
      at("root", 180, 1.1 * h, 40), at("root", 180, 2.2 * h, 40), at("root", 180, 3.3 * h, 40),
      at("3040", 260, 1.1 * h, 40), at("4096", 260, 2.2 * h, 40), at("833", 270, 3.3 * h, 30),
      at("adduser.conf", 340, 1.1 * h, 120), at("alsa", 340, 2.2 * h, 40),
      at("appstream.conf", 340, 3.3 * h, 140)},
     "total 8\n-rw-r--r--\t1\troot\t3040\tadduser.conf\ndrwxr-xr-x\t10\troot\t4096\talsa\n"
     "-rw-r--r--\t1\troot\t833\tappstream.conf"},
    // Two columns of text as wide as each other whose lines happen to line up stay columns.
    {"LevelColumnsOfEqualWidthStayColumns",
     {at("L1", 0, 0, 200), at("L2", 0, 1.1 * h, 200), at("L3", 0, 2.2 * h, 200),
      at("R1", 240, 0, 200), at("R2", 240, 1.1 * h, 200), at("R3", 240, 2.2 * h, 200)},
     "L1\nL2\nL3\n\nR1\nR2\nR3"},
    // A short column beside lines that don't line up with it (a sidebar) stays a column.
    {"SidebarBesideAParagraphStaysAColumn",
     {at("Folder 1", 0, 0, 60), at("Folder 2", 0, 1.5 * h, 60), at("Folder 3", 0, 3 * h, 60),
      at("one", 100, 0.6 * h, 300), at("two", 100, 1.7 * h, 300), at("three", 100, 2.8 * h, 300),
      at("four", 100, 3.9 * h, 300)},
     "Folder 1\nFolder 2\nFolder 3\n\none\ntwo\nthree\nfour"},
    // A layout mixing all of it: heading, a paragraph, a section gap, then a table.
    {"DocumentWithHeadingParagraphAndTable",
     {at("Quarterly", 0, 0, 120, 1.5 * h), at("report", 130, 0, 80, 1.5 * h),
      at("Sales rose in", 0, 3 * h, 200), at("every region.", 0, 4.3 * h, 200),
      at("North", 0, 8 * h, 80), at("12", 160, 8 * h, 30),
      at("South", 0, 10 * h, 80), at("9", 160, 10 * h, 30)},
     "Quarterly report\n\nSales rose in\nevery region.\n\nNorth\t12\nSouth\t9"},
};

class TextReadingOrderCases : public testing::TestWithParam<Case> {};

TEST_P(TextReadingOrderCases, GivesTheExpectedText) {
    EXPECT_EQ(TextReadingOrder::text(GetParam().fragments), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(ReadingOrder, TextReadingOrderCases, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Text recognition hands over pixels, so a capture at twice the scale has rectangles twice as
// large; every threshold is relative to the measured line height, so the text is the same.
TEST(TextReadingOrder, ResultDoesNotDependOnTheUnit) {
    for (const Case& c : kCases) {
        if (std::string(c.name) == "LineHeightFloorOfOne") continue;  // the floor is absolute
        SCOPED_TRACE(c.name);
        Fragments doubled = c.fragments;
        for (auto& fragment : doubled) {
            fragment.rect = QRectF(fragment.rect.topLeft() * 2, fragment.rect.size() * 2);
        }
        EXPECT_EQ(TextReadingOrder::text(doubled), c.expected);
    }
}

// Line breaks inside a fragment travel through unchanged; only the result's ends are trimmed.
TEST(TextReadingOrder, TrimsLineBreaksOnlyAtTheEnds) {
    const Fragments fragments{at("\nfirst\n", 0, 0), at("second\n\n", 0, 3.5 * h)};
    EXPECT_EQ(TextReadingOrder::text(fragments), "first\n\n\nsecond");
}

}  // namespace
