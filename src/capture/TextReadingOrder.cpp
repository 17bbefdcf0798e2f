#include "capture/TextReadingOrder.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <numeric>
#include <optional>
#include <string_view>
#include <vector>

namespace capture {

namespace {

// Multiples of the line height, except where noted.
constexpr double kSameLineOverlap = 0.5;  // of the smaller of two heights
constexpr double kWordGap = 1.0;
constexpr double kLineGap = 0.6;
constexpr double kColumnGap = 1.5;
constexpr double kRowGap = 0;  // absolute: rows touching stay one row
constexpr double kTableRowTolerance = 0.4;
constexpr double kTableAlignmentShare = 0.8;  // absolute
constexpr double kParagraphGap = 0.9;
constexpr double kSectionGap = 2.0;
constexpr double kTabGap = 1.0;

// ---- White space, as the Unicode classes the trimming uses ------------------------------

bool isSpaceSeparator(char32_t c) {
    return c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

// Space separators and the horizontal tab; no line breaks.
bool isWhitespace(char32_t c) { return c == U'\t' || isSpaceSeparator(c); }

// Every separator (space, line, paragraph), the tab and every line break.
bool isWhitespaceOrNewline(char32_t c) {
    return isWhitespace(c) || (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 ||
           c == 0x2029;
}

// The code point starting at `at` and its length in bytes; nothing for malformed UTF-8.
std::optional<std::pair<char32_t, std::size_t>> decodeAt(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    char32_t value = 0;
    if (lead < 0x80) return std::pair{char32_t{lead}, std::size_t{1}};
    if ((lead & 0xE0) == 0xC0) length = 2, value = lead & 0x1F;
    else if ((lead & 0xF0) == 0xE0) length = 3, value = lead & 0x0F;
    else if ((lead & 0xF8) == 0xF0) length = 4, value = lead & 0x07;
    else return std::nullopt;
    if (at + length > text.size()) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        value = (value << 6) | (next & 0x3F);
    }
    return std::pair{value, length};
}

std::string_view trimmed(std::string_view text, bool (*trims)(char32_t)) {
    while (!text.empty()) {
        const auto first = decodeAt(text, 0);
        if (!first || !trims(first->first)) break;
        text.remove_prefix(first->second);
    }
    while (!text.empty()) {
        std::size_t start = text.size() - 1;
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        const auto last = decodeAt(text, start);
        if (!last || start + last->second != text.size() || !trims(last->first)) break;
        text.remove_suffix(last->second);
    }
    return text;
}

// ---- Geometry --------------------------------------------------------------------------

struct Box {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;

    static Box of(const QRectF& rect) {
        const QRectF r = rect.normalized();
        return {r.left(), r.top(), r.right(), r.bottom()};
    }
    double height() const { return maxY - minY; }
    double midY() const { return (minY + maxY) / 2; }
    Box united(const Box& other) const {
        return {std::min(minX, other.minX), std::min(minY, other.minY),
                std::max(maxX, other.maxX), std::max(maxY, other.maxY)};
    }
};

struct Piece {
    const std::string* text;
    Box rect;
};

// One line of a block: its pieces' texts joined by spaces, and the union of their rectangles.
struct Line {
    std::string text;
    Box rect;
};

struct Block {
    std::string text;  // lines separated by "\n"
    Box rect;          // the union of its pieces' rectangles
    std::vector<Line> lines;
};

using Blocks = std::vector<const Block*>;
using Measure = double (*)(const Block*);

double minXOf(const Block* b) { return b->rect.minX; }
double maxXOf(const Block* b) { return b->rect.maxX; }
double minYOf(const Block* b) { return b->rect.minY; }
double maxYOf(const Block* b) { return b->rect.maxY; }

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += separator;
        out += parts[i];
    }
    return out;
}

// ---- Blocks ----------------------------------------------------------------------------

std::vector<Line> blockLines(std::vector<Piece> pieces) {
    std::ranges::stable_sort(pieces, {}, [](const Piece& p) { return p.rect.midY(); });
    std::vector<std::vector<Piece>> lines;
    for (const Piece& piece : pieces) {
        if (!lines.empty()) {
            const Piece& previous = lines.back().back();
            const double limit =
                kSameLineOverlap * std::min(piece.rect.height(), previous.rect.height());
            if (std::abs(piece.rect.midY() - previous.rect.midY()) <= limit) {
                lines.back().push_back(piece);
                continue;
            }
        }
        lines.push_back({piece});
    }
    std::vector<Line> out;
    for (auto& line : lines) {
        std::ranges::stable_sort(line, {}, [](const Piece& p) { return p.rect.minX; });
        std::vector<std::string> words;
        Box rect = line.front().rect;
        for (const Piece& piece : line) {
            words.push_back(*piece.text);
            rect = rect.united(piece.rect);
        }
        out.push_back({joined(words, " "), rect});
    }
    return out;
}

// Groups pieces that touch as words of one line or as stacked lines of one paragraph, with a
// disjoint-set forest over their indices. Blocks come out in the order of their first piece,
// so ties later on resolve the same way every time.
std::vector<Block> makeBlocks(const std::vector<Piece>& pieces, double lineHeight) {
    const std::size_t count = pieces.size();
    std::vector<std::size_t> parent(count);
    std::iota(parent.begin(), parent.end(), std::size_t{0});
    const auto root = [&](std::size_t i) {
        while (parent[i] != i) {
            parent[i] = parent[parent[i]];  // path halving
            i = parent[i];
        }
        return i;
    };
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t j = i + 1; j < count; ++j) {
            const Box& a = pieces[i].rect;
            const Box& b = pieces[j].rect;
            const double verticalOverlap = std::min(a.maxY, b.maxY) - std::max(a.minY, b.minY);
            const double verticalGap = std::max(a.minY, b.minY) - std::min(a.maxY, b.maxY);
            const double horizontalOverlap = std::min(a.maxX, b.maxX) - std::max(a.minX, b.minX);
            const double horizontalGap = std::max(a.minX, b.minX) - std::min(a.maxX, b.maxX);
            const bool sameLine =
                verticalOverlap >= kSameLineOverlap * std::min(a.height(), b.height());
            const bool together = (sameLine && horizontalGap <= kWordGap * lineHeight) ||
                                  (horizontalOverlap > 0 && verticalGap <= kLineGap * lineHeight);
            if (together) {
                const std::size_t rootI = root(i);
                const std::size_t rootJ = root(j);
                if (rootI != rootJ) parent[rootI] = rootJ;
            }
        }
    }
    std::vector<std::size_t> groupOfRoot(count, count);
    std::vector<std::vector<Piece>> groups;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t& group = groupOfRoot[root(i)];
        if (group == count) {
            group = groups.size();
            groups.emplace_back();
        }
        groups[group].push_back(pieces[i]);
    }
    std::vector<Block> blocks;
    blocks.reserve(groups.size());
    for (auto& group : groups) {
        Box rect = group.front().rect;
        for (const Piece& piece : group) rect = rect.united(piece.rect);
        std::vector<Line> lines = blockLines(std::move(group));
        std::vector<std::string> texts;
        for (const Line& line : lines) texts.push_back(line.text);
        blocks.push_back({joined(texts, "\n"), rect, std::move(lines)});
    }
    return blocks;
}

// ---- Ordering --------------------------------------------------------------------------

// Cuts blocks into bands along one axis: a new band starts where a block begins more than
// `gap` past the furthest end seen so far.
std::vector<Blocks> split(Blocks blocks, Measure start, Measure end, double gap) {
    std::ranges::stable_sort(blocks, {}, start);
    std::vector<Blocks> bands;
    Blocks current;
    double runningEnd = -std::numeric_limits<double>::infinity();
    for (const Block* block : blocks) {
        if (!current.empty() && start(block) - runningEnd > gap) {
            bands.push_back(std::move(current));
            current.clear();
        }
        current.push_back(block);
        runningEnd = std::max(runningEnd, end(block));
    }
    if (!current.empty()) bands.push_back(std::move(current));
    return bands;
}

double alignedFraction(const Blocks& of, const Blocks& against, double tolerance) {
    const auto aligned = std::ranges::count_if(of, [&](const Block* a) {
        return std::ranges::any_of(against, [&](const Block* b) {
            return std::abs(b->rect.midY() - a->rect.midY()) < tolerance;
        });
    });
    return static_cast<double>(aligned) / static_cast<double>(of.size());
}

bool looksLikeTable(const std::vector<Blocks>& columns, double lineHeight) {
    if (std::ranges::any_of(columns, [](const Blocks& c) { return c.size() < 2; })) return false;
    const double tolerance = kTableRowTolerance * lineHeight;
    for (std::size_t i = 0; i + 1 < columns.size(); ++i) {
        if (alignedFraction(columns[i], columns[i + 1], tolerance) < kTableAlignmentShare) {
            return false;
        }
        if (alignedFraction(columns[i + 1], columns[i], tolerance) < kTableAlignmentShare) {
            return false;
        }
    }
    return true;
}

// Blocks side by side on one line: a tab where they stand apart, else a space.
std::string singleLineText(Blocks blocks, double lineHeight) {
    std::ranges::stable_sort(blocks, {}, minXOf);
    std::string out = blocks.front()->text;
    for (std::size_t i = 1; i < blocks.size(); ++i) {
        const bool apart = blocks[i]->rect.minX - blocks[i - 1]->rect.maxX > kTabGap * lineHeight;
        out += apart ? "\t" : " ";
        out += blocks[i]->text;
    }
    return out;
}

std::string orderedText(const Blocks& blocks, double lineHeight);

// The lines of side-by-side columns of blocks that line up row by row, as the table test has cells line up: every group holds at least two
// lines, some block holds several (blocks of one line each are the table test's own case),
// and the lines of each pair of neighbouring groups mostly have a partner at their height in
// the other. A listing is such a layout: the lines of each of its fields stack into one block
// ("Line 270" and its text; the permissions, owners, sizes and names of a file listing).
bool linesLineUp(const std::vector<Blocks>& groups, double lineHeight) {
    const auto manyLines = [](const Block* b) { return b->lines.size() > 1; };
    if (std::ranges::none_of(groups,
                             [&](const Blocks& g) { return std::ranges::any_of(g, manyLines); })) {
        return false;
    }
    std::vector<std::vector<Block>> lines(groups.size());
    for (std::size_t i = 0; i < groups.size(); ++i) {
        for (const Block* block : groups[i]) {
            for (const Line& line : block->lines) lines[i].push_back({line.text, line.rect, {}});
        }
    }
    std::vector<Blocks> lineGroups;
    for (const auto& group : lines) {
        Blocks pointers;
        for (const Block& line : group) pointers.push_back(&line);
        lineGroups.push_back(std::move(pointers));
    }
    return looksLikeTable(lineGroups, lineHeight);
}

// Some column stands beside a neighbour at least twice as wide: the short fields of a
// listing (a line number, a size, a date) beside its text, rather than columns of text as wide
// as each other.
bool someColumnIsShort(const std::vector<Blocks>& columns) {
    const auto width = [](const Blocks& column) {
        return maxXOf(*std::ranges::max_element(column, {}, maxXOf)) -
               minXOf(*std::ranges::min_element(column, {}, minXOf));
    };
    for (std::size_t i = 0; i + 1 < columns.size(); ++i) {
        const double left = width(columns[i]);
        const double right = width(columns[i + 1]);
        if (2 * std::min(left, right) <= std::max(left, right)) return true;
    }
    return false;
}

// The lines of `blocks`, row by row: lines whose centres lie within the table's row tolerance
// of a row's first line share that row, left to right, apart as on one line.
std::string lineRowsText(const Blocks& blocks, double lineHeight) {
    std::vector<Block> lines;
    for (const Block* block : blocks) {
        for (const Line& line : block->lines) lines.push_back({line.text, line.rect, {}});
    }
    std::vector<const Block*> sorted;
    for (const Block& line : lines) sorted.push_back(&line);
    std::ranges::stable_sort(sorted, {}, [](const Block* b) { return b->rect.midY(); });
    std::vector<Blocks> rows;
    for (const Block* line : sorted) {
        if (!rows.empty() && std::abs(line->rect.midY() - rows.back().front()->rect.midY()) <
                                 kTableRowTolerance * lineHeight) {
            rows.back().push_back(line);
        } else {
            rows.push_back({line});
        }
    }
    std::vector<std::string> texts;
    for (const Blocks& row : rows) texts.push_back(singleLineText(row, lineHeight));
    return joined(texts, "\n");
}

// One column of several rows: cut at the widest gap between rows and order both halves.
std::string stackedText(const std::vector<Blocks>& rows, double lineHeight) {
    double bestGap = -std::numeric_limits<double>::infinity();
    std::size_t splitAfter = 0;
    for (std::size_t k = 0; k + 1 < rows.size(); ++k) {
        const double above = maxYOf(*std::ranges::max_element(rows[k], {}, maxYOf));
        const double below = minYOf(*std::ranges::min_element(rows[k + 1], {}, minYOf));
        if (below - above > bestGap) {
            bestGap = below - above;
            splitAfter = k;
        }
    }
    Blocks upper;
    Blocks lower;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        Blocks& part = k <= splitAfter ? upper : lower;
        part.insert(part.end(), rows[k].begin(), rows[k].end());
    }
    // max_element and min_element give the first of equals, in part order.
    const Block* bottomOfUpper = *std::ranges::max_element(upper, {}, maxYOf);
    const Block* topOfLower = *std::ranges::min_element(lower, {}, minYOf);
    const bool severalLines = bottomOfUpper->text.find('\n') != std::string::npos ||
                              topOfLower->text.find('\n') != std::string::npos;
    const bool blankLine = bestGap > kSectionGap * lineHeight ||
                           (bestGap > kParagraphGap * lineHeight && severalLines);
    return orderedText(upper, lineHeight) + (blankLine ? "\n\n" : "\n") +
           orderedText(lower, lineHeight);
}

std::string tableText(const std::vector<Blocks>& rows) {
    std::vector<std::string> lines;
    for (Blocks row : rows) {
        std::ranges::stable_sort(row, {}, minXOf);
        std::vector<std::string> cells;
        for (const Block* block : row) {
            std::string cell = block->text;
            std::ranges::replace(cell, '\n', ' ');
            cells.push_back(std::move(cell));
        }
        lines.push_back(joined(cells, "\t"));
    }
    return joined(lines, "\n");
}

// Each recursive call gets a strictly smaller, non-empty part, so the depth is bounded by the
// number of blocks.
std::string orderedText(const Blocks& blocks, double lineHeight) {
    if (blocks.empty()) return "";
    if (blocks.size() == 1) return blocks.front()->text;
    const std::vector<Blocks> columns = split(blocks, minXOf, maxXOf, kColumnGap * lineHeight);
    if (columns.size() >= 2 && !looksLikeTable(columns, lineHeight)) {
        // Kept on purpose: columns whose lines line up row by row, short ones among them, are
        // the fields of a listing's rows, and a terminal's listing read column after column
        // (every permission, then every owner, then every name) is plainly wrong text.
        if (someColumnIsShort(columns) && linesLineUp(columns, lineHeight)) {
            return lineRowsText(blocks, lineHeight);
        }
        std::vector<std::string> texts;
        for (const Blocks& column : columns) texts.push_back(orderedText(column, lineHeight));
        return joined(texts, "\n\n");
    }
    const std::vector<Blocks> rows = split(blocks, minYOf, maxYOf, kRowGap);
    if (rows.size() < 2) return singleLineText(blocks, lineHeight);
    return columns.size() < 2 ? stackedText(rows, lineHeight) : tableText(rows);
}

bool isFiniteRect(const QRectF& rect) {
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
           std::isfinite(rect.height());
}

}  // namespace

std::string TextReadingOrder::text(std::span<const Fragment> fragments) {
    std::vector<Piece> pieces;
    for (const Fragment& fragment : fragments) {
        // A rectangle that isn't finite has no place on the page, and would break the sorts.
        if (!isFiniteRect(fragment.rect) || trimmed(fragment.text, isWhitespace).empty()) continue;
        pieces.push_back({&fragment.text, Box::of(fragment.rect)});
    }
    if (pieces.empty()) return "";

    std::vector<double> heights;
    for (const Piece& piece : pieces) heights.push_back(piece.rect.height());
    std::ranges::sort(heights);
    const double lineHeight = std::max(heights[heights.size() / 2], 1.0);

    const std::vector<Block> blocks = makeBlocks(pieces, lineHeight);
    Blocks all;
    for (const Block& block : blocks) all.push_back(&block);
    return std::string(trimmed(orderedText(all, lineHeight), isWhitespaceOrNewline));
}

}  // namespace capture
