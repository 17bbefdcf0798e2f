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
#include <QPainter>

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
