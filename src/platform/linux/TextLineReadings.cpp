#include "platform/linux/TextLineReadings.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include <QString>
#include <QtMath>

namespace platform {

void tightenCharacters(std::vector<RecognizedCharacter>& characters, const QImage& grey,
                       QPoint origin) {
    constexpr int kInkContrast = 40;
    const auto inked = [&](int x, int top, int bottom) {
        int darkest = 255, lightest = 0;
        for (int y = top; y < bottom; ++y) {
            const int value = grey.constScanLine(y)[x];
            darkest = std::min(darkest, value);
            lightest = std::max(lightest, value);
        }
        return lightest - darkest >= kInkContrast;
    };
    double previousRight = -1e9;
    for (RecognizedCharacter& character : characters) {
        QRectF box = character.box;
        const bool overlapped = box.left() < previousRight && previousRight < box.right();
        if (overlapped) box.setLeft(previousRight);
        const int top = std::clamp(qFloor(box.top()) - origin.y(), 0, grey.height());
        const int bottom = std::clamp(qCeil(box.bottom()) - origin.y(), 0, grey.height());
        int left = std::clamp(qFloor(box.left()) - origin.x(), 0, grey.width());
        int right = std::clamp(qCeil(box.right()) - origin.x(), 0, grey.width());
        if (top < bottom) {
            if (overlapped) {
                // Past the rest of the neighbour's ink and the gap after it, when there is one
                // (touching letters keep the neighbour's end).
                int x = left;
                while (x < right && inked(x, top, bottom)) ++x;
                if (x < right && x > left) {
                    while (x < right && !inked(x, top, bottom)) ++x;
                    if (x < right) left = x;
                }
            }
            while (left < right && !inked(left, top, bottom)) ++left;
            while (right > left && !inked(right - 1, top, bottom)) --right;
        }
        if (left < right) {
            box.setLeft(std::max(box.left(), double(left + origin.x())));
            if (overlapped) box.setLeft(left + origin.x());
            box.setRight(std::min(box.right(), double(right + origin.x())));
        }
        character.box = box;
        previousRight = character.box.right();
    }
}

void markFieldGaps(ReadLine& read) {
    constexpr double kFieldGap = 1.5;  // of the row's median letter width
    std::vector<double> widths;
    for (const WordReading& word : read.words) {
        if (word.range.length > 0) widths.push_back((word.right - word.left) / word.range.length);
    }
    if (widths.empty()) return;
    const auto middle = widths.begin() + static_cast<std::ptrdiff_t>(widths.size() / 2);
    std::ranges::nth_element(widths, middle);
    const double fieldGap = kFieldGap * *middle;
    QString text = QString::fromStdString(read.line.text);
    for (std::size_t i = 1; i < read.words.size(); ++i) {
        const int between = read.words[i].range.offset - 1;
        if (between < 0 || between >= text.size() || text[between] != QLatin1Char(' ')) continue;
        if (read.words[i].left - read.words[i - 1].right > fieldGap) text[between] = QLatin1Char('\t');
    }
    read.line.text = text.toStdString();
}

std::vector<bool> linesInColumns(const std::vector<QRectF>& boxes) {
    constexpr double kSameHeight = 0.45;  // of the taller line's height
    constexpr double kEdgeSlack = 0.6;    // of the line height, about a letter's width
    constexpr double kPitchSlack = 0.35;  // of the line height
    constexpr double kWidestPitch = 2;    // line heights
    constexpr std::size_t kFewestLines = 3;
    std::vector<std::size_t> order(boxes.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::ranges::stable_sort(order, {}, [&](std::size_t i) { return boxes[i].center().y(); });
    std::vector<bool> inColumn(boxes.size(), false);
    // From each line down, for each edge: the chain of lines under it at one pitch.
    for (const bool byLeft : {true, false}) {
        const auto edge = [&](const QRectF& box) { return byLeft ? box.left() : box.right(); };
        std::vector<bool> chained(boxes.size(), false);
        for (std::size_t start = 0; start < order.size(); ++start) {
            if (chained[order[start]]) continue;  // its chain along this edge is marked already
            std::vector<std::size_t> chain{order[start]};
            std::optional<double> pitch;
            for (std::size_t k = start + 1; k < order.size(); ++k) {
                const QRectF& last = boxes[chain.back()];
                const QRectF& next = boxes[order[k]];
                const double height = std::max(last.height(), next.height());
                const double step = next.center().y() - last.center().y();
                if (step > kWidestPitch * height) break;
                if (step < 0.5 * height ||
                    std::abs(next.height() - last.height()) > kSameHeight * height ||
                    std::abs(edge(next) - edge(last)) > kEdgeSlack * height) {
                    continue;
                }
                if (pitch && std::abs(step - *pitch) > kPitchSlack * height) break;
                pitch = step;
                chain.push_back(order[k]);
            }
            if (chain.size() < kFewestLines) continue;
            for (std::size_t i : chain) inColumn[i] = chained[i] = true;
        }
    }
    return inColumn;
}

std::vector<TextRange> guessedWords(const ReadLine& read) {
    // Below this the engine's reading of a word is a guess; from the second on, it is certain.
    constexpr double kSureConfidence = 50;
    constexpr double kCertainConfidence = 90;
    // Letters are narrower on average than their line is tall, unless the engine is certain.
    constexpr double kWidestLetters = 1.4;
    const QString text = QString::fromStdString(read.line.text);
    const std::vector<WordReading>& words = read.words;
    const std::size_t count = words.size();
    std::vector<bool> guessed(count, false);
    std::vector<bool> shaky(count, false);
    for (std::size_t i = 0; i < count; ++i) {
        const WordReading& word = words[i];
        const auto letters =
            static_cast<double>(text.mid(word.range.offset, word.range.length).size());
        shaky[i] = !read.inListing && !read.inColumn && word.confidence < kSureConfidence;
        guessed[i] = word.confidence < kCertainConfidence && letters > 0 &&
                     word.right - word.left > kWidestLetters * read.height * letters;
    }
    // Words of a phrase stand less than a letter's height apart (the median letter's: the
    // space between words is about a third to a half of that); a title bar's buttons further.
    std::vector<int> heights = read.letterHeights;
    double widestWordGap = read.height;
    if (!heights.empty()) {
        const auto middle = heights.begin() + static_cast<std::ptrdiff_t>(heights.size() / 2);
        std::ranges::nth_element(heights, middle);
        widestWordGap = *middle;
    }
    // From each end inwards, while the word there is no text: first the words the engine is
    // unsure of; then, past such a word, a word it isn't certain of that stands apart from the
    // nearest word further in that it read well (the next button, not the title). A line's last
    // cell set apart from the rest is text when nothing was guessed beyond it.
    std::size_t first = 0;
    std::size_t last = count;  // one past
    bool peeledFirst = false;
    bool peeledLast = false;
    const auto peelUnsure = [&] {
        for (; first < last && (guessed[first] || shaky[first]); peeledFirst = true) {
            guessed[first++] = true;
        }
        for (; last > first && (guessed[last - 1] || shaky[last - 1]); peeledLast = true) {
            guessed[--last] = true;
        }
    };
    const auto standsApart = [&](std::size_t i, bool atStart) {
        if (words[i].confidence >= kCertainConfidence) return false;
        for (std::size_t j = i; atStart ? ++j < last : j-- > first;) {
            if (guessed[j] || shaky[j]) continue;
            const double gap =
                atStart ? words[j].left - words[i].right : words[i].left - words[j].right;
            return gap > widestWordGap;
        }
        return false;
    };
    for (peelUnsure(); first < last; peelUnsure()) {
        if (peeledFirst && standsApart(first, true)) {
            guessed[first++] = true;
        } else if (peeledLast && standsApart(last - 1, false)) {
            guessed[--last] = true;
        } else {
            break;
        }
    }
    std::vector<TextRange> guesses;
    for (std::size_t i = 0; i < count; ++i) {
        if (guessed[i]) guesses.push_back(words[i].range);
    }
    return guesses;
}

void markCutLines(std::vector<RecognizedLine>& lines, const QRect& area) {
    constexpr double kOnTheEdge = 1;         // pixels
    constexpr double kShortestWhole = 0.85;  // of the (lower) median line height
    if (lines.size() < 2) return;
    std::vector<double> heights;
    for (const RecognizedLine& line : lines) heights.push_back(line.box.height());
    const auto middle = heights.begin() + static_cast<std::ptrdiff_t>((heights.size() - 1) / 2);
    std::ranges::nth_element(heights, middle);
    const double usual = *middle;
    for (RecognizedLine& line : lines) {
        const bool onTheEdge = line.box.top() <= area.top() + kOnTheEdge ||
                               line.box.bottom() >= area.top() + area.height() - kOnTheEdge;
        if (!onTheEdge || line.box.height() >= kShortestWhole * usual) continue;
        line.guesses = {{.offset = 0,
                         .length = static_cast<int>(QString::fromStdString(line.text).size())}};
    }
}

}  // namespace platform
