#pragma once

#include <span>
#include <string>

#include <QRectF>

namespace capture {

// Joins loose pieces of recognised text into one string that reads the way a person reads the
// picture: words of a line joined by spaces, the lines of a paragraph kept as lines, blank
// lines between paragraphs and sections, side-by-side columns one after the other, and a grid
// written as rows of tab-separated cells. Pure geometry on the pieces' rectangles: every
// threshold is a multiple of the line height measured from the pieces themselves, so the unit
// does not matter. Used by text capture and by the editor's live text.
class TextReadingOrder {
public:
    struct Fragment {
        std::string text;  // UTF-8, used unchanged
        // Where the piece lies; all fragments of one call share one space with y downwards.
        QRectF rect;
    };

    TextReadingOrder() = delete;

    // The text in reading order, trimmed of white space and line breaks at both ends; "" when
    // there is no text. Pure and thread-safe. Fragments whose text is only spaces and tabs,
    // and fragments with a rectangle that isn't finite, are left out.
    [[nodiscard]] static std::string text(std::span<const Fragment> fragments);
};

}  // namespace capture
