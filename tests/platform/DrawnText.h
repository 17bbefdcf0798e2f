#pragma once

// Pictures of text for the recognizer tests: lines drawn in a font at a baseline, where their
// ink ends up, and the recognised line that holds a word.
#include <algorithm>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QColor>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPen>

#include "platform/TextRecognizer.h"

namespace drawn_text {

// A line of text in a font at a baseline, and where its ink ends up.
struct Drawn {
    std::string text;
    QFont font;
    QPoint baseline;
    QRect ink() const {
        return QFontMetrics(font).tightBoundingRect(QString::fromStdString(text)).translated(baseline);
    }
};

inline QFont font(const char* family, int pixelSize, QFont::Weight weight = QFont::Normal) {
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

// `ink` on `ground`, antialiased like the screen.
inline QImage render(const std::vector<Drawn>& lines, QSize size, QColor ground = Qt::white,
                     QColor ink = Qt::black) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(ground);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(ink);
    for (const Drawn& line : lines) {
        // The fonts come with the build dependencies; a fallback would test nothing.
        EXPECT_EQ(QFontInfo(line.font).family(), line.font.family());
        painter.setFont(line.font);
        painter.drawText(line.baseline, QString::fromStdString(line.text));
    }
    return image;
}

inline std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

// The recognised line holding `word`, if any.
inline const platform::RecognizedLine* lineWith(const platform::RecognizedText& text,
                                                const std::string& word) {
    for (const platform::RecognizedLine& line : text.lines) {
        if (std::ranges::count(words(line.text), word) > 0) return &line;
    }
    return nullptr;
}

}  // namespace drawn_text

namespace drawn_text {

// What a small message window looks like on a plain X11 desktop, at its own size: a title bar
// with the window's buttons drawn as line icons around its title, a framed box of three lines
// of small text with a patterned bar down its left side, and a button. The frames and the bar
// reach through the lines of text from top to bottom, as a text box's borders do.
struct MessageWindow {
    static constexpr const char* kTitle = "xmessage";
    static constexpr const char* kLines[] = {"Call +1 555 0100 for help.",
                                             "The meeting starts at noon. Bring the notes.",
                                             "Write to the office today."};
    QImage image;
};

inline MessageWindow messageWindow() {
    constexpr QSize kSize(300, 124);
    QImage image(kSize, QImage::Format_RGB32);
    image.fill(QColor(0xD6, 0xD6, 0xD6));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The window's edge.
    painter.setPen(QPen(QColor(0x70, 0x70, 0x70), 2));
    painter.drawRect(QRectF(1, 1, kSize.width() - 2, kSize.height() - 2));
    // The title bar: a close cross and a restore icon on the left, the title, and four buttons
    // on the right.
    painter.fillRect(QRect(3, 3, kSize.width() - 6, 20), QColor(0xC8, 0xCC, 0xE8));
    painter.setPen(QPen(QColor(0xD0, 0x10, 0x10), 2));
    painter.drawLine(8, 7, 18, 18);
    painter.drawLine(18, 7, 8, 18);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(24, 10, 8, 7);
    painter.drawRect(27, 6, 8, 7);
    const QFont titleFont = font("DejaVu Sans", 14);
    EXPECT_EQ(QFontInfo(titleFont).family(), titleFont.family());
    painter.setFont(titleFont);
    painter.drawText(QPoint(46, 18), QString::fromLatin1(MessageWindow::kTitle));
    const int buttons = kSize.width() - 96;
    painter.drawLine(buttons, 7, buttons + 3, 7);  // a frame's corners
    painter.drawLine(buttons, 7, buttons, 10);
    painter.drawLine(buttons + 10, 7, buttons + 7, 7);
    painter.drawLine(buttons + 10, 7, buttons + 10, 10);
    painter.drawLine(buttons, 18, buttons + 3, 18);
    painter.drawLine(buttons, 18, buttons, 15);
    painter.drawLine(buttons + 10, 18, buttons + 7, 18);
    painter.drawLine(buttons + 10, 18, buttons + 10, 15);
    painter.drawLine(buttons + 20, 7, buttons + 30, 7);  // an arrow to the top
    painter.drawLine(buttons + 25, 9, buttons + 25, 18);
    painter.drawLine(buttons + 25, 9, buttons + 21, 13);
    painter.drawLine(buttons + 25, 9, buttons + 29, 13);
    painter.drawRect(buttons + 40, 13, 5, 5);  // a box and an arrow out of it
    painter.drawLine(buttons + 44, 14, buttons + 50, 8);
    painter.drawLine(buttons + 50, 8, buttons + 46, 8);
    painter.drawLine(buttons + 50, 8, buttons + 50, 12);
    painter.drawRect(buttons + 58, 7, 11, 11);  // a window with an arrow inside
    painter.drawLine(buttons + 60, 16, buttons + 67, 9);
    painter.drawRect(buttons + 76, 6, 12, 12);  // a crossed box
    painter.drawLine(buttons + 78, 8, buttons + 86, 16);
    painter.drawLine(buttons + 86, 8, buttons + 78, 16);
    // The framed box of text, with a stippled bar down its left side.
    const QRect box(8, 28, kSize.width() - 16, 58);
    painter.fillRect(box, Qt::white);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(box);
    for (int y = box.top() + 1; y < box.bottom(); ++y) {
        for (int x = box.left() + 2; x < box.left() + 12; ++x) {
            if ((x + y) % 2 == 0) image.setPixelColor(x, y, Qt::black);
        }
    }
    painter.drawLine(box.left() + 13, box.top(), box.left() + 13, box.bottom());
    const QFont textFont = font("DejaVu Sans", 10);
    EXPECT_EQ(QFontInfo(textFont).family(), textFont.family());
    painter.setFont(textFont);
    for (int i = 0; i < 3; ++i) {
        painter.drawText(QPoint(box.left() + 17, box.top() + 15 + 17 * i),
                         QString::fromLatin1(MessageWindow::kLines[i]));
    }
    // The button under the box.
    painter.drawRoundedRect(QRectF(8.5, 92.5, 40, 22), 10, 10);
    painter.drawText(QPoint(15, 108), QStringLiteral("okay"));
    painter.end();
    return {image};
}

// A dashboard whose parts differ in colour: a black terminal pane with white lines, beside an
// orange panel shaded from light to dark holding a white bold heading, a yellow line, a white
// line and a black one. The panel's text is lighter than its ground while the picture's most
// common shade is the black pane's.
struct ColouredPanels {
    static constexpr const char* kPaneLines[] = {"Backup finished at 04:16",
                                                 "All files are up to date",
                                                 "Next run tonight at 23:00"};
    static constexpr const char* kHeading = "Contact support";
    static constexpr const char* kPanelLines[] = {"Call before noon on weekdays",
                                                  "or write to the help desk",
                                                  "Open from nine to five"};
    QImage image;
};

inline ColouredPanels colouredPanels() {
    QImage image(1200, 700, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRect panel(440, 0, 760, 700);
    QLinearGradient shade(panel.topLeft(), panel.bottomLeft());
    shade.setColorAt(0, QColor(0xF7, 0xA5, 0x41));
    shade.setColorAt(1, QColor(0xE8, 0x67, 0x1C));
    painter.fillRect(panel, shade);
    const QFont text = font("DejaVu Sans", 24);
    EXPECT_EQ(QFontInfo(text).family(), text.family());
    painter.setFont(text);
    painter.setPen(Qt::white);
    for (int i = 0; i < 3; ++i) {
        painter.drawText(QPoint(30, 60 + 35 * i), QString::fromLatin1(ColouredPanels::kPaneLines[i]));
    }
    painter.setFont(font("DejaVu Sans", 45, QFont::Bold));
    painter.drawText(QPoint(480, 90), QString::fromLatin1(ColouredPanels::kHeading));
    painter.setFont(font("DejaVu Sans", 26));
    const QColor panelInks[] = {QColor(0xFF, 0xE1, 0x4D), Qt::white, Qt::black};
    for (int i = 0; i < 3; ++i) {
        painter.setPen(panelInks[i]);
        painter.drawText(QPoint(480, 140 + 50 * i),
                         QString::fromLatin1(ColouredPanels::kPanelLines[i]));
    }
    painter.end();
    return {image};
}

}  // namespace drawn_text
