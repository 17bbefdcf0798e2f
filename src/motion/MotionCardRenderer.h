#pragma once

#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <vector>

#include "motion/MotionCard.h"

class QPainter;

namespace motion {

// A title card at one instant of the film.
struct MotionCardFrame {
    MotionCard card;
    double age = 0;      // seconds since the card came on screen
    double leaving = 0;  // exit progress, 0 while it stays, to 1 (held to 0…1)
    bool isEnd = false;  // the outro card

    bool operator==(const MotionCardFrame&) const = default;
};

// Draws title cards: the look's background with its glow and vignette, the title rising word
// by word (a number in its first word counting up), and the subtitle, on a pill for the badge
// intro and every outro. Keeps nothing between calls; several threads may draw at once, each
// with its own painter.
struct MotionCardRenderer {
    // One wrapped title line.
    struct Line {
        QStringList words;
        std::vector<double> widths;  // the measured width of each word
        double width = 0;            // the words and one space between neighbours

        bool operator==(const Line&) const = default;
    };

    // The title as a card in `rect` sets it: the words (upper-cased for the bold template),
    // the point size after shrinking by steps of 0.92 until at most three lines fit (or the
    // size falls to 8 or just below), and the lines at that size.
    struct TitleLayout {
        QStringList words;
        double size = 0;
        double kern = 0;
        std::vector<Line> lines;
    };
    static TitleLayout layOutTitle(const MotionCard& card, const QRectF& rect);

    // Draws `frame` filling `rect` of a painter whose y axis points down. Nothing for a rect
    // of 1 unit or less either way, or at an opacity of 0.001 or less.
    static void draw(const MotionCardFrame& frame, QPainter& painter, const QRectF& rect);

    // The typographic width of `text` in `font` with `kern` added after every glyph, less one
    // trailing `kern`; 0 for an empty text.
    static double measure(const QString& text, const QFont& font, double kern);
    // Greedy lines of at most `maxWidth` (a longer word makes a line of its own; words are
    // never broken).
    static std::vector<Line> wrap(const QStringList& words, const QFont& font, double maxWidth,
                                  double kern);
    // The text with its number counted up to `progress` (eased 1 − (1 − p)³), keeping its
    // decimals and thousands commas; unchanged at progress 1 or more, or when its number run
    // isn't one plain decimal number.
    static QString countUp(const QString& text, double progress);
};

// The words of a text: split at white space, empty pieces dropped.
QStringList motionWords(const QString& text);

}  // namespace motion
