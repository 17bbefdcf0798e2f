#pragma once

// What the text engine read, line by line, and the rules that tell its text from what it only
// guessed at: the words of a line, where they stand, how sure the engine was of them.

#include <vector>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRectF>

#include "platform/TextRecognizer.h"

namespace platform {

// The engine's symbol boxes come from its line reader, whose character edges are rough: a box
// may start inside the character before it (a "1" after a "+" often covers both). Each box is
// started no earlier than its neighbour ends, then its sides are moved in past columns without
// ink (within the box's rows of `grey`, the region at `origin`).
void tightenCharacters(std::vector<RecognizedCharacter>& characters, const QImage& grey,
                       QPoint origin);

// A word as the engine read it: where it is in its line's text, and how sure of it the engine
// was.
struct WordReading {
    TextRange range;
    double left = 0;  // its box's sides, in the engine's pixels
    double right = 0;
    double confidence = 0;  // 0 to 100, the engine's own scale
};

// A line as the engine read it: the recognised line, with its words and letters.
struct ReadLine {
    RecognizedLine line;
    double height = 0;  // of the line's box, in the engine's pixels
    std::vector<WordReading> words;
    std::vector<int> letterHeights;  // of its characters' boxes, in the engine's pixels
    // Read as a row of a listing, among rows that line up with it: text, however unsure the
    // engine is of a word at its ends ("-rw-r--r--").
    bool inListing = false;
    // One of a column of lines (a paragraph's, a listing's rows read whole): text as well.
    bool inColumn = false;
};

// A listing's row read whole parts its fields with a tab where they stand apart (more than one
// and a half letters' width, as two spaces and more do in a terminal), and its words with a
// space: copied, the row keeps its fields apart. A tab takes the place of the space, so every
// offset into the text stays as it was.
void markFieldGaps(ReadLine& read);

// Which of the lines (their boxes, in one space) stand in a column of lines: at least three
// lines of about one height, each under the one before at about the same pitch (no more than
// two line heights from middle to middle), all starting at one place or all ending at one, as
// a paragraph's lines and a listing's rows do. A window's title bar, set apart from the lines
// under it or starting elsewhere, and a row of buttons stand alone. The engine's line boxes
// reach from a line's tallest letter to its lowest, so lines of one size differ by a few
// pixels.
std::vector<bool> linesInColumns(const std::vector<QRectF>& boxes);

// The words of a line that the engine read from something other than text, or only guessed
// at. The engine reads every shape it is given as letters, and a window's buttons and icons
// come out as words at the ends of a line: words it is unsure of, words it isn't certain of
// set apart from the text it read well further in, and "letters" far wider than the line is
// tall (several buttons taken for one letter), which are no text wherever they stand. Words it
// is unsure of between words it read well (the "@" of an address set apart) are text, and so
// are those at the ends of a listing's row or of a line in a column of lines (a paragraph, a
// terminal's rows): buttons stand in no such column.
std::vector<TextRange> guessedWords(const ReadLine& read);

// A line the top or bottom edge of the region cuts through shows only part of its letters, and
// what the engine reads of them is a guess: its words are all marked so. Such a line lies on
// the edge and is clearly lower than the lines of the region usually are.
void markCutLines(std::vector<RecognizedLine>& lines, const QRect& area);

}  // namespace platform
