#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/TextRecognizer.h"

namespace platform {
namespace {

// A line at (0, 0), 20 px high, each character boxed 10 px wide where it stands (white space
// unboxed), as the engine boxes them.
RecognizedLine boxedLine(const std::string& text, std::vector<TextRange> guesses) {
    RecognizedLine line{.text = text,
                        .box = QRectF(0, 0, 10.0 * static_cast<double>(text.size()), 20),
                        .confidence = 0.8,
                        .guesses = std::move(guesses)};
    for (int i = 0; i < static_cast<int>(text.size()); ++i) {
        if (text[static_cast<std::size_t>(i)] != ' ') {
            line.characters.push_back({.offset = i, .box = QRectF(10.0 * i, 0, 10, 20)});
        }
    }
    return line;
}

struct GuessCase {
    const char* name;
    std::string text;
    std::vector<TextRange> guesses;
    std::optional<std::string> left;  // none: nothing is left
    double leftEdge = 0;              // of the box of what is left
    double rightEdge = 0;
};

const std::vector<GuessCase> kGuessCases{
    {"NoGuessesLeaveTheLineAsItIs", "Call +1 555 0100", {}, "Call +1 555 0100", 0, 160},
    {"ButtonsAtBothEnds", "Gl xmessage [17 *", {{0, 2}, {12, 3}, {16, 1}}, "xmessage", 30, 110},
    // The engine's own spaces stay, however many; one space stands where a guess stood.
    {"AGuessInsideLeavesOneSpace", "one  two X three", {{9, 1}}, "one  two three", 0, 160},
    {"AllGuessed", "ctf @ Bi", {{0, 3}, {4, 1}, {6, 2}}, std::nullopt},
};

class WithoutGuesses : public testing::TestWithParam<GuessCase> {};

TEST_P(WithoutGuesses, LeavesTheWordsReadAndTheirCharacters) {
    const GuessCase& c = GetParam();
    const RecognizedLine line = boxedLine(c.text, c.guesses);
    const auto left = withoutGuesses(line);
    ASSERT_EQ(left.has_value(), c.left.has_value());
    if (!left) return;
    EXPECT_EQ(left->text, *c.left);
    EXPECT_TRUE(left->guesses.empty());
    EXPECT_EQ(left->confidence, line.confidence);
    EXPECT_DOUBLE_EQ(left->box.left(), c.leftEdge);
    EXPECT_DOUBLE_EQ(left->box.right(), c.rightEdge);
    // Every character still boxed is the one at its new place in the text.
    std::size_t boxed = 0;
    for (const RecognizedCharacter& character : left->characters) {
        const auto original = static_cast<std::size_t>(character.box.left() / 10);
        ASSERT_LT(static_cast<std::size_t>(character.offset), left->text.size());
        EXPECT_EQ(left->text[static_cast<std::size_t>(character.offset)], c.text[original]);
        ++boxed;
    }
    EXPECT_EQ(boxed, static_cast<std::size_t>(std::ranges::count_if(
                         left->text, [](char ch) { return ch != ' '; })));
}

INSTANTIATE_TEST_SUITE_P(RecognizedLine, WithoutGuesses, testing::ValuesIn(kGuessCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A line boxed whole keeps its box: there is nothing to shrink it to.
TEST(RecognizedLine, ALineWithoutCharacterBoxesKeepsItsBox) {
    const RecognizedLine line{.text = "Dred & Notes", .box = QRectF(5, 5, 120, 20),
                              .guesses = {{0, 4}, {5, 1}}};
    const auto left = withoutGuesses(line);
    ASSERT_TRUE(left.has_value());
    EXPECT_EQ(left->text, "Notes");
    EXPECT_EQ(left->box, line.box);
}

}  // namespace
}  // namespace platform
