#pragma once

#include <vector>

#include <QImage>
#include <QRect>
#include <QRectF>

namespace platform {

// Parts of a page read again after the engine's own layout pass has read it, which now and then
// takes them wrongly: listings, and ink that no line read covers. Grey 8-bit pictures.

// Where a page holds a listing: rows of short fields side by side, row after row, as a
// terminal's file listing, a log or a table of figures shows them. The engine's layout pass
// takes such fields for columns and reads each on its own, which loses the rows and misreads
// the fields it sees out of their line; a listing is read again as one block of lines.
//
// `lines` are the boxes of the lines read so far, in one coordinate space. A listing is a run
// of at least three rows, each holding several lines side by side at one height (within 0.4 of
// the lines' median height), whose fields fall into columns that hold a line in most rows (a
// side bar whose entries meet a row now and then is no part of it), one of them beside a
// neighbour at least twice as wide: columns of text as wide as each other are read one after
// the other, and are no listing. The answer is each listing's rectangle, the union of the lines
// of its fields, in the same space.
[[nodiscard]] std::vector<QRect> findListings(const std::vector<QRectF>& lines);

// Parts of `grey` that hold ink no line covers (`lines`, in the same pixels): the engine's
// layout pass now and then passes over a whole column of short lines, such as the numbers of a
// listing beside its text, and reads none of it; and the engine tells ink from ground by one
// shade for the whole page, so light text on a coloured panel beside a dark pane goes unread.
// Read on its own, a part is told from its own ground. The picture is looked at in cells; the
// cells holding ink of another shade than the ground around them (each panel's own), outside
// every line, are joined into parts, a line of words into one. Parts too small for a word, or
// so large that they are a picture or a panel rather than text, are left alone. Largest
// first, at most eight.
[[nodiscard]] std::vector<QRect> unreadInk(const QImage& grey, const std::vector<QRectF>& lines);

}  // namespace platform
