#include "platform/linux/TesseractTextRecognizer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <expected>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <thread>
#include <vector>

#include <omp.h>

#include <QLocale>
#include <QtMath>
#include <QPainter>
#include <QString>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include "foundation/BackgroundTask.h"
#include "foundation/Log.h"
#include "foundation/SerialQueue.h"
#include "platform/QtMainThreadPoster.h"
#include "platform/linux/PageRereads.h"

namespace platform {

namespace {

// A screen shows text at about 96 dots per inch; the engine sizes some of its noise filters
// from this, and warns when it has to guess.
constexpr int kScreenDpi = 96;
// An enlarged copy stays within what the engine and memory handle comfortably; a region too
// large for it is read as it is.
constexpr qint64 kMaxEnlargedPixels = 80'000'000;
constexpr int kMaxEnlargedSide = 30'000;
// Pages of at least this many pixels (as read, after any enlargement) are cut into bands read by
// several engines at once.
constexpr qint64 kSplitPixels = 400'000;

// An opaque 8-bit grey copy of the region: the engine thresholds grey levels itself, and
// transparent pixels read as the white paper they would be drawn on.
QImage greyCopy(const QImage& image, const QRect& area) {
    QImage part = image.copy(area);
    if (part.hasAlphaChannel()) {
        QImage flat(part.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, part);
        painter.end();
        part = std::move(flat);
    }
    return part.convertToFormat(QImage::Format_Grayscale8);
}

// The rows [top, bottom) of the stripe [left, right) of `grey` that hold ink, as runs: a row
// holds ink when its darkest and lightest pixels in the stripe differ clearly, leaving out the
// columns in `skipped` (indexed from `left`). A run that a frame or a rule reaches through from
// its top to its bottom (a text box's border, a window's edge) is read again without the
// columns that stay one shade all along it, so the lines inside the frame are found rather
// than the frame itself.
void inkRuns(const QImage& grey, int left, int right, int top, int bottom,
             const std::vector<bool>& skipped, int depth,
             const std::function<void(int, int)>& addRun) {
    constexpr int kInkContrast = 40;
    constexpr int kDeepestFrame = 4;  // frames inside frames, as deep as looked into
    const auto rowHasInk = [&](int y) {
        const uchar* row = grey.constScanLine(y);
        int darkest = 255, lightest = 0;
        for (int x = left; x < right; ++x) {
            if (skipped[static_cast<std::size_t>(x - left)]) continue;
            darkest = std::min<int>(darkest, row[x]);
            lightest = std::max<int>(lightest, row[x]);
        }
        return lightest - darkest >= kInkContrast;
    };
    // The columns to leave out inside [runTop, runBottom): those left out already and those of
    // one shade from its top to its bottom. Nothing when no column would be added.
    const auto steadier = [&](int runTop, int runBottom) -> std::optional<std::vector<bool>> {
        std::vector<bool> more = skipped;
        bool added = false;
        for (int x = left; x < right; ++x) {
            const auto column = static_cast<std::size_t>(x - left);
            if (more[column]) continue;
            int darkest = 255, lightest = 0;
            for (int y = runTop; y < runBottom; ++y) {
                const int value = grey.constScanLine(y)[x];
                darkest = std::min(darkest, value);
                lightest = std::max(lightest, value);
            }
            if (lightest - darkest < kInkContrast) more[column] = added = true;
        }
        if (!added) return std::nullopt;
        return more;
    };
    int runStart = -1;
    for (int y = top; y <= bottom; ++y) {
        const bool ink = y < bottom && rowHasInk(y);
        if (ink && runStart < 0) {
            runStart = y;
        } else if (!ink && runStart >= 0) {
            const int start = std::exchange(runStart, -1);
            // Without the steady columns the run may hold several lines, or none.
            if (depth < kDeepestFrame) {
                if (const auto more = steadier(start, y)) {
                    inkRuns(grey, left, right, start, y, *more, depth + 1, addRun);
                    continue;
                }
            }
            addRun(start, y);
        }
    }
}

// The (lower) median height of the text lines in `grey`, measured without the engine, whose
// layout pass would cost as much as a good part of the recognition itself. The picture is cut
// into upright stripes; in each, a run of rows holding ink is a piece of a line of text.
// Stripes keep side-by-side columns of text apart; the pieces of one line in neighbouring
// stripes are joined, so a line reaches from the top of its tallest letter to the bottom of
// its lowest, as the engine's own line boxes do. A piece joins a line only when each covers
// most of the other: a line of text beside a picture or a patterned bar is no part of it. None
// when no line is found.
std::optional<double> medianLineHeight(const QImage& grey) {
    constexpr int kStripeWidth = 128;
    constexpr int kShortestLine = 6;   // rules, borders and specks are shorter or
    constexpr int kTallestLine = 200;  // taller (a picture, a vertical border)
    struct Line {
        int top = 0;
        int bottom = 0;  // exclusive
        int stripe = 0;  // the latest stripe holding a piece of it
    };
    const int width = grey.width();
    const int height = grey.height();
    std::vector<Line> lines;
    std::vector<std::size_t> previous;  // lines with a piece in the previous stripe
    std::vector<std::size_t> current;
    // A piece joins a line it mostly overlaps that reached the previous stripe, or this one
    // (a piece a letter's gap split off).
    const auto addPiece = [&](int top, int bottom, int stripe) {
        if (bottom - top > kTallestLine) return;
        for (const std::vector<std::size_t>* candidates : {&current, &previous}) {
            for (std::size_t i : *candidates) {
                Line& line = lines[i];
                const int overlap = std::min(bottom, line.bottom) - std::max(top, line.top);
                if (2 * overlap < std::max(bottom - top, line.bottom - line.top)) continue;
                line.top = std::min(line.top, top);
                line.bottom = std::max(line.bottom, bottom);
                if (line.stripe != stripe) {
                    line.stripe = stripe;
                    current.push_back(i);
                }
                return;
            }
        }
        lines.push_back({top, bottom, stripe});
        current.push_back(lines.size() - 1);
    };
    for (int stripe = 0, left = 0; left < width; ++stripe, left += kStripeWidth) {
        const int right = std::min(width, left + kStripeWidth);
        inkRuns(grey, left, right, 0, height, std::vector<bool>(right - left, false), 0,
                [&](int top, int bottom) { addPiece(top, bottom, stripe); });
        previous = std::exchange(current, {});
    }
    std::vector<int> heights;
    for (const Line& line : lines) {
        if (line.bottom - line.top >= kShortestLine) heights.push_back(line.bottom - line.top);
    }
    if (heights.empty()) return std::nullopt;
    // The lower median: a heading or two over a screenful of small labels still counts as
    // small text.
    const auto middle = heights.begin() + (heights.size() - 1) / 2;
    std::ranges::nth_element(heights, middle);
    return *middle;
}

// How much to enlarge a region whose lines measure `lineHeight` pixels (none: no line found):
// small lines are brought to about kSmallLineHeight, at most doubled.
double enlargement(std::optional<double> lineHeight) {
    constexpr double kMost = 2;
    if (!lineHeight) return kMost;  // most often text too faint or too small to measure
    return std::clamp(TesseractTextRecognizer::kSmallLineHeight / *lineHeight, 1.0, kMost);
}

bool canEnlarge(const QImage& grey, double scale) {
    const double width = scale * grey.width();
    const double height = scale * grey.height();
    return width <= kMaxEnlargedSide && height <= kMaxEnlargedSide &&
           width * height <= static_cast<double>(kMaxEnlargedPixels);
}

std::string systemLanguage() {
    return QLocale::languageToCode(QLocale::system().language(), QLocale::ISO639Part2T)
        .toStdString();
}

// Tesseract's "give up" hook: asked between words while it recognises.
bool isCancelled(void* token, int /*words*/) {
    return static_cast<const foundation::CancellationToken*>(token)->isCancelled();
}

// The engine's symbol boxes come from its line reader, whose character edges are rough: a box
// may start inside the character before it (a "1" after a "+" often covers both). Each box is
// started no earlier than its neighbour ends, then its sides are moved in past columns without
// ink (within the box's rows of `grey`, the region at `origin`).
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

// A word as the engine read it: where it is in its line's text, and how sure of it the engine
// was.
struct WordReading {
    TextRange range;
    double left = 0;  // its box's sides, in the engine's pixels
    double right = 0;
    double confidence = 0;  // 0 to 100, the engine's own scale
};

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

// The characters of the page, line by line, from the engine's symbol boxes: the line's text is
// its words joined by single spaces, so the character offsets match the text it gives.
void appendLines(tesseract::ResultIterator& it, QPointF origin, double scaleX, double scaleY,
                 std::vector<ReadLine>& out) {
    const auto toPicture = [&](int left, int top, int right, int bottom) {
        return QRectF(origin.x() + left / scaleX, origin.y() + top / scaleY,
                      (right - left) / scaleX, (bottom - top) / scaleY);
    };
    std::optional<ReadLine> line;
    QString text;
    const auto finishWord = [&] {
        if (!line || line->words.empty()) return;
        TextRange& range = line->words.back().range;
        range.length = static_cast<int>(text.size()) - range.offset;
    };
    const auto finishLine = [&] {
        finishWord();
        if (line && !text.trimmed().isEmpty()) {
            line->line.text = text.toStdString();
            out.push_back(std::move(*line));
        }
        line.reset();
        text.clear();
    };
    it.Begin();
    if (it.Empty(tesseract::RIL_SYMBOL)) return;
    do {
        int left = 0, top = 0, right = 0, bottom = 0;
        if (it.IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
            finishLine();
            if (!it.BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom)) continue;
            line = ReadLine{
                .line = RecognizedLine{
                    .box = toPicture(left, top, right, bottom),
                    .confidence =
                        std::clamp(it.Confidence(tesseract::RIL_TEXTLINE) / 100.0, 0.0, 1.0),
                },
                .height = double(bottom - top)};
        } else if (it.IsAtBeginningOf(tesseract::RIL_WORD) && line) {
            finishWord();
            text += QLatin1Char(' ');
        }
        if (!line) continue;
        if (it.IsAtBeginningOf(tesseract::RIL_WORD)) {
            const bool boxed = it.BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom);
            line->words.push_back({.range = {.offset = static_cast<int>(text.size())},
                                   .left = boxed ? double(left) : 0,
                                   .right = boxed ? double(right) : 0,
                                   .confidence = it.Confidence(tesseract::RIL_WORD)});
        }
        const std::unique_ptr<char[]> utf8(it.GetUTF8Text(tesseract::RIL_SYMBOL));
        if (!utf8) continue;
        const QString symbol = QString::fromUtf8(utf8.get());
        if (symbol.isEmpty()) continue;
        const int offset = static_cast<int>(text.size());
        text += symbol;
        if (it.BoundingBox(tesseract::RIL_SYMBOL, &left, &top, &right, &bottom)) {
            line->letterHeights.push_back(bottom - top);
            line->line.characters.push_back({.offset = offset,
                                             .length = static_cast<int>(symbol.size()),
                                             .box = toPicture(left, top, right, bottom)});
        }
    } while (it.Next(tesseract::RIL_SYMBOL));
    finishLine();
}

// Which of the lines (their boxes, in one space) stand in a column of lines: at least three
// lines of about one height, each under the one before at about the same pitch (no more than
// two line heights from middle to middle), all starting at one place or all ending at one, as
// a paragraph's lines and a listing's rows do. A window's title bar, set apart from the lines
// under it or starting elsewhere, and a row of buttons stand alone. The engine's line boxes
// reach from a line's tallest letter to its lowest, so lines of one size differ by a few
// pixels.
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

// The words of a line that the engine read from something other than text, or only guessed
// at. The engine reads every shape it is given as letters, and a window's buttons and icons
// come out as words at the ends of a line: words it is unsure of, words it isn't certain of
// set apart from the text it read well further in, and "letters" far wider than the line is
// tall (several buttons taken for one letter), which are no text wherever they stand. Words it
// is unsure of between words it read well (the "@" of an address set apart) are text, and so
// are those at the ends of a listing's row or of a line in a column of lines (a paragraph, a
// terminal's rows): buttons stand in no such column.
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

// A line the top or bottom edge of the region cuts through shows only part of its letters, and
// what the engine reads of them is a guess: its words are all marked so. Such a line lies on
// the edge and is clearly lower than the lines of the region usually are.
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

// Shares out the text blocks (their areas as weights), largest first, each to the engine with
// the least work so far. Indexes into `blocks`, one list per engine.
std::vector<std::vector<std::size_t>> shareOut(const std::vector<QRect>& blocks, std::size_t engines) {
    std::vector<std::size_t> order(blocks.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    const auto area = [&](std::size_t i) {
        return static_cast<qint64>(blocks[i].width()) * blocks[i].height();
    };
    std::ranges::stable_sort(order, std::greater<>(), area);
    std::vector<std::vector<std::size_t>> shares(std::min(engines, blocks.size()));
    std::vector<qint64> load(shares.size(), 0);
    for (std::size_t block : order) {
        const auto least = std::ranges::min_element(load) - load.begin();
        shares[least].push_back(block);
        load[least] += area(block);
    }
    return shares;
}

}  // namespace

struct TesseractTextRecognizer::Engine {
    std::filesystem::path dataPath;
    std::string userLanguage;
    std::unique_ptr<tesseract::TessBaseAPI> api;  // loaded on first use, then kept
    bool loadFailed = false;                      // a missing model stays missing

    tesseract::TessBaseAPI* load() {
        if (api) return api.get();
        if (loadFailed) return nullptr;
        auto made = std::make_unique<tesseract::TessBaseAPI>();
        const std::string path = dataPath.string();
        const char* data = path.empty() ? nullptr : path.c_str();
        if (made->Init(data, "eng", tesseract::OEM_LSTM_ONLY) != 0) {
            foundation::log::notice("Text recognition: the English Tesseract model couldn't be "
                                    "loaded");
            loadFailed = true;
            return nullptr;
        }
        std::vector<std::string> installed;
        made->GetAvailableLanguagesAsVector(&installed);
        if (!userLanguage.empty() && userLanguage != "eng" &&
            std::ranges::count(installed, userLanguage) > 0) {
            const std::string both = "eng+" + userLanguage;
            if (made->Init(data, both.c_str(), tesseract::OEM_LSTM_ONLY) != 0 &&
                made->Init(data, "eng", tesseract::OEM_LSTM_ONLY) != 0) {
                loadFailed = true;
                return nullptr;
            }
        }
        // Interface captures hold scattered labels as well as paragraphs; automatic page
        // segmentation finds both, and the reading order is rebuilt from the boxes later.
        made->SetPageSegMode(tesseract::PSM_AUTO);
        api = std::move(made);
        return api.get();
    }
};

TesseractTextRecognizer::TesseractTextRecognizer(std::filesystem::path dataPath,
                                                 std::string userLanguage)
    : m_queue(std::make_unique<foundation::SerialQueue>("kestrelcapture.text-recognition")) {
    if (userLanguage.empty()) userLanguage = systemLanguage();
    const int engines = std::clamp(static_cast<int>(std::thread::hardware_concurrency()) / 2, 1,
                                   kMostEngines);
    for (int i = 0; i < engines; ++i) {
        m_engines.push_back(std::make_unique<Engine>(
            Engine{.dataPath = dataPath, .userLanguage = userLanguage}));
    }
}

TesseractTextRecognizer::~TesseractTextRecognizer() {
    m_queue.reset();  // runs what is queued, then joins, while the engine still exists
}

TextRecognizer::Result TesseractTextRecognizer::recognize(
    const QImage& image, const QRect& region, const foundation::CancellationToken& cancellation) {
    Result result;
    m_queue->sync([&] { result = run(image, region, cancellation); });
    return result;
}

void TesseractTextRecognizer::recognizeAsync(QImage image, QRect region, QObject* context,
                                             Completion done) {
    foundation::runOffMain(
        {.queue = *m_queue, .poster = mainThreadPoster(), .receiver = lifetimeOf(context)},
        [this, image = std::move(image), region] {
            return run(image, region, foundation::CancellationToken());
        },
        std::move(done));
}

TextRecognizer::Result TesseractTextRecognizer::run(
    const QImage& image, const QRect& region, const foundation::CancellationToken& cancellation) {
    if (cancellation.isCancelled()) return std::unexpected(TextRecognitionError::Cancelled);
    if (image.isNull()) return std::unexpected(TextRecognitionError::InvalidImage);
    const QRect area = region.isNull() ? image.rect() : region.intersected(image.rect());
    if (area.isEmpty()) return std::unexpected(TextRecognitionError::InvalidImage);

    // Both images must live until every engine is cleared: they read the pixels in place.
    const QImage grey = greyCopy(image, area);
    QImage enlarged;
    RecognizedText text;
    const double scale = enlargement(medianLineHeight(grey));
    if (scale > 1 && canEnlarge(grey, scale)) {
        enlarged = grey.scaled(qRound(scale * grey.width()), qRound(scale * grey.height()),
                               Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The factor actually applied, so the boxes map back exactly.
        text.upscale = static_cast<double>(enlarged.width()) / grey.width();
    }
    const QImage& page = enlarged.isNull() ? grey : enlarged;
    const int dpi = enlarged.isNull() ? kScreenDpi : qRound(kScreenDpi * text.upscale);
    // Each side was rounded to whole pixels on its own.
    const double scaleX = double(page.width()) / grey.width();
    const double scaleY = double(page.height()) / grey.height();

    const auto setPage = [&](tesseract::TessBaseAPI& api) {
        api.SetImage(page.constBits(), page.width(), page.height(), 1,
                     static_cast<int>(page.bytesPerLine()));
        api.SetSourceResolution(dpi);
    };
    // Engines read only on the thread that calls this: the engine's own OpenMP teams would only
    // crowd the cores the other engines use and spin on each other (the setting is per thread).
    omp_set_max_active_levels(0);
    tesseract::TessBaseAPI* lead = m_engines.front()->load();
    if (!lead) return std::unexpected(TextRecognitionError::EngineUnavailable);
    setPage(*lead);

    // A large page is cut into the engine's own text blocks (columns, paragraphs, labels), found
    // once by the first engine, and the blocks are shared out among the engines, which read them
    // at once. A small one isn't worth waking more engines for.
    std::vector<QRect> blocks;
    // Blocks that are listings, read as one block of lines each (the others as pages).
    std::vector<bool> listingBlocks;
    if (m_engines.size() > 1 && static_cast<qint64>(page.width()) * page.height() >= kSplitPixels) {
        std::vector<QRectF> layoutLines;
        if (std::unique_ptr<tesseract::PageIterator> layout{lead->AnalyseLayout()}) {
            layout->Begin();
            do {
                int left = 0, top = 0, right = 0, bottom = 0;
                if (!PTIsTextType(layout->BlockType())) continue;
                if (layout->IsAtBeginningOf(tesseract::RIL_BLOCK) &&
                    layout->BoundingBox(tesseract::RIL_BLOCK, &left, &top, &right, &bottom)) {
                    blocks.push_back(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
                }
                if (layout->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom)) {
                    layoutLines.push_back(QRectF(left, top, right - left, bottom - top));
                }
            } while (layout->Next(tesseract::RIL_TEXTLINE));
        }
        // A listing's fields, which the layout takes for columns, are one block of its own.
        const std::vector<QRect> listings = findListings(layoutLines);
        std::erase_if(blocks, [&](const QRect& block) {
            return std::ranges::any_of(listings, [&](const QRect& listing) {
                return listing.contains(block.center());
            });
        });
        listingBlocks.assign(blocks.size(), false);
        for (const QRect& listing : listings) {
            blocks.push_back(listing);
            listingBlocks.push_back(true);
        }
        // The boxes hug the ink: a little room keeps the engine's edge filters off it.
        constexpr int kRoom = 4;
        for (QRect& block : blocks) {
            block = block.adjusted(-kRoom, -kRoom, kRoom, kRoom).intersected(page.rect());
        }
    }

    // Each block's lines, kept apart so they join in the engine's own block order whatever
    // engine read them (each slot written by one thread only).
    std::vector<std::vector<ReadLine>> blockLines(std::max<std::size_t>(blocks.size(), 1));
    // Reads the page's rectangle set in `api` into `into`.
    const auto readInto = [&](tesseract::TessBaseAPI& api, std::vector<ReadLine>& into)
        -> std::optional<TextRecognitionError> {
        tesseract::ETEXT_DESC monitor;
        monitor.cancel = &isCancelled;
        monitor.cancel_this = const_cast<foundation::CancellationToken*>(&cancellation);
        const bool failed = api.Recognize(&monitor) != 0;
        if (cancellation.isCancelled()) return TextRecognitionError::Cancelled;
        if (failed) return TextRecognitionError::RecognitionFailed;
        // Boxes are in the page's pixels, wherever the rectangle lies.
        if (std::unique_ptr<tesseract::ResultIterator> it{api.GetIterator()}) {
            appendLines(*it, area.topLeft(), scaleX, scaleY, into);
        }
        return std::nullopt;
    };
    // Reads the page, or the given blocks of it, with `api`.
    const auto read = [&](tesseract::TessBaseAPI& api, const std::vector<std::size_t>& share)
        -> std::optional<TextRecognitionError> {
        const auto readOnce = [&](std::vector<ReadLine>& into) { return readInto(api, into); };
        std::optional<TextRecognitionError> error;
        if (share.empty()) error = readOnce(blockLines.front());
        for (std::size_t block : share) {
            const QRect& box = blocks[block];
            api.SetPageSegMode(listingBlocks[block] ? tesseract::PSM_SINGLE_BLOCK
                                                    : tesseract::PSM_AUTO);
            api.SetRectangle(box.x(), box.y(), box.width(), box.height());
            if ((error = readOnce(blockLines[block]))) break;
        }
        api.SetPageSegMode(tesseract::PSM_AUTO);
        api.Clear();  // frees the page; the model stays loaded
        return error;
    };

    std::vector<std::optional<TextRecognitionError>> errors;
    if (blocks.size() < 2 && std::ranges::none_of(listingBlocks, std::identity())) {
        errors.push_back(read(*lead, {}));
    } else {
        const auto shares = shareOut(blocks, m_engines.size());
        // The first share is read here, the others beside it, each by an engine of its own.
        std::vector<std::future<std::optional<TextRecognitionError>>> others;
        for (std::size_t i = 1; i < shares.size(); ++i) {
            others.push_back(std::async(std::launch::async,
                                        [&, i]() -> std::optional<TextRecognitionError> {
                omp_set_max_active_levels(0);
                tesseract::TessBaseAPI* api = m_engines[i]->load();
                if (!api) return TextRecognitionError::EngineUnavailable;
                setPage(*api);
                return read(*api, shares[i]);
            }));
        }
        errors.push_back(read(*lead, shares.front()));
        for (auto& other : others) errors.push_back(other.get());
    }
    for (const auto& error : errors) {
        if (error) return std::unexpected(*error);
    }
    // Reads each of `parts` (in the region's pixels) on its own as one block of lines.
    const auto readAsBlocks = [&](const std::vector<QRect>& parts,
                                  std::vector<ReadLine>& into) -> std::optional<TextRecognitionError> {
        constexpr int kRoom = 4;  // page pixels around the part, as around a block
        setPage(*lead);
        lead->SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
        std::optional<TextRecognitionError> error;
        for (const QRect& part : parts) {
            const QRect onPage = QRect(QPoint(qFloor(part.left() * scaleX) - kRoom,
                                              qFloor(part.top() * scaleY) - kRoom),
                                       QPoint(qCeil((part.right() + 1) * scaleX) + kRoom,
                                              qCeil((part.bottom() + 1) * scaleY) + kRoom))
                                     .intersected(page.rect());
            lead->SetRectangle(onPage.x(), onPage.y(), onPage.width(), onPage.height());
            if ((error = readInto(*lead, into))) break;
        }
        lead->SetPageSegMode(tesseract::PSM_AUTO);
        lead->Clear();
        return error;
    };
    // The boxes of the lines read so far, in the region's pixels; those of listings' rows
    // only when asked for.
    const auto linesRead = [&](bool withListings) {
        std::vector<QRectF> boxes;
        for (const std::vector<ReadLine>& lines : blockLines) {
            for (const ReadLine& line : lines) {
                if (withListings || !line.inListing) {
                    boxes.push_back(line.line.box.translated(-area.topLeft()));
                }
            }
        }
        return boxes;
    };
    // The rows of a listing read as one are lines whole, their fields apart.
    const auto takeRows = [](std::vector<ReadLine> rows) {
        for (ReadLine& row : rows) {
            row.inListing = true;
            markFieldGaps(row);
        }
        return rows;
    };
    for (std::size_t block = 0; block < listingBlocks.size(); ++block) {
        if (listingBlocks[block]) blockLines[block] = takeRows(std::move(blockLines[block]));
    }
    // A listing the layout pass read column by column (on a page too small to be cut into
    // blocks beforehand) is read again as one block of lines, row by row, in place of what was
    // read of it.
    if (const std::vector<QRect> listings = findListings(linesRead(false)); !listings.empty()) {
        std::vector<ReadLine> rows;
        if (const auto error = readAsBlocks(listings, rows)) return std::unexpected(*error);
        const auto inListing = [&](const QRectF& box) {
            const QPointF centre = box.translated(-area.topLeft()).center();
            return std::ranges::any_of(listings, [&](const QRect& listing) {
                return QRectF(listing).contains(centre);
            });
        };
        for (std::vector<ReadLine>& lines : blockLines) {
            std::erase_if(lines, [&](const ReadLine& line) { return inListing(line.line.box); });
        }
        blockLines.push_back(takeRows(std::move(rows)));
    }
    // Ink the reads left out is read again, each part on its own as one block of lines.
    const std::vector<QRectF> readLines = linesRead(true);
    if (const std::vector<QRect> unread = unreadInk(grey, readLines); !unread.empty()) {
        std::vector<ReadLine> more;
        if (const auto error = readAsBlocks(unread, more)) return std::unexpected(*error);
        // A part beside a line read before may hold some of its letters again: a line that
        // shares most of itself with one read before, or holds most of it, is left out.
        std::erase_if(more, [&](const ReadLine& line) {
            const QRectF box = line.line.box.translated(-area.topLeft());
            return std::ranges::any_of(readLines, [&](const QRectF& earlier) {
                const QRectF both = box.intersected(earlier);
                const double smaller = std::min(box.width() * box.height(),
                                                earlier.width() * earlier.height());
                return 2 * both.width() * both.height() > smaller;
            });
        });
        blockLines.push_back(std::move(more));
    }
    // Lines in a column of lines are text to their ends.
    const std::vector<bool> inColumns = linesInColumns(linesRead(true));
    std::size_t index = 0;
    for (std::vector<ReadLine>& lines : blockLines) {
        for (ReadLine& read : lines) {
            read.inColumn = inColumns[index++];
            tightenCharacters(read.line.characters, grey, area.topLeft());
            read.line.guesses = guessedWords(read);
            text.lines.push_back(std::move(read.line));
        }
    }
    markCutLines(text.lines, area);
    return text;
}

}  // namespace platform
