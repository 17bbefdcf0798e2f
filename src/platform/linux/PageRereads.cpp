#include "platform/linux/PageRereads.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>

namespace platform {

namespace {

// Multiples of the lines' median height.
constexpr double kRowTolerance = 0.4;  // between the centres of the lines of one row
constexpr double kWidestRowPitch = 2.5;  // from one row of a listing to the next
constexpr std::size_t kLeastRows = 3;

double middle(const QRectF& box) { return box.center().y(); }

// Whether the row's lines stand side by side, several of them.
bool holdsFields(const std::vector<QRectF>& row) {
    if (row.size() < 2) return false;
    for (std::size_t i = 1; i < row.size(); ++i) {
        if (row[i].left() < row[i - 1].right()) return false;
    }
    return true;
}

// The columns the boxes fall into, left to right, as the extents [left, right]: boxes whose
// extents overlap share a column.
std::vector<std::pair<double, double>> columnsOf(std::vector<QRectF> boxes) {
    std::ranges::sort(boxes, {}, &QRectF::left);
    std::vector<std::pair<double, double>> columns;
    for (const QRectF& box : boxes) {
        if (columns.empty() || box.left() > columns.back().second) {
            columns.emplace_back(box.left(), box.right());
        } else {
            columns.back().second = std::max(columns.back().second, box.right());
        }
    }
    return columns;
}

// The part of a run of rows that is a listing: the lines of the columns that hold a line in
// most of its rows (a side bar whose entries meet a row here and there is no field of it),
// when several such columns remain and one stands beside a neighbour at least twice as wide.
std::optional<QRect> listingOf(const std::vector<std::vector<QRectF>>& rows) {
    constexpr double kFilledShare = 0.8;  // of the rows, in which a field's column holds a line
    std::vector<QRectF> all;
    for (const auto& row : rows) all.insert(all.end(), row.begin(), row.end());
    const auto columns = columnsOf(all);
    const auto columnOf = [&](const QRectF& box) {
        return std::ranges::find_if(columns, [&](const auto& c) {
                   return box.left() >= c.first && box.right() <= c.second;
               }) - columns.begin();
    };
    std::vector<int> filled(columns.size(), 0);
    for (const auto& row : rows) {
        std::vector<bool> holds(columns.size(), false);
        for (const QRectF& box : row) holds[static_cast<std::size_t>(columnOf(box))] = true;
        for (std::size_t c = 0; c < columns.size(); ++c) filled[c] += holds[c] ? 1 : 0;
    }
    std::vector<std::size_t> fields;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (filled[c] >= kFilledShare * static_cast<double>(rows.size())) fields.push_back(c);
    }
    if (fields.size() < 2) return std::nullopt;
    bool someShort = false;
    for (std::size_t i = 0; i + 1 < fields.size(); ++i) {
        const double a = columns[fields[i]].second - columns[fields[i]].first;
        const double b = columns[fields[i + 1]].second - columns[fields[i + 1]].first;
        someShort = someShort || 2 * std::min(a, b) <= std::max(a, b);
    }
    if (!someShort) return std::nullopt;
    std::optional<QRectF> listing;
    for (const QRectF& box : all) {
        if (std::ranges::find(fields, static_cast<std::size_t>(columnOf(box))) == fields.end()) {
            continue;
        }
        listing = listing ? listing->united(box) : box;
    }
    return listing->toAlignedRect();
}

}  // namespace

std::vector<QRect> findListings(const std::vector<QRectF>& lines) {
    if (lines.size() < 2 * kLeastRows) return {};
    std::vector<double> heights;
    for (const QRectF& line : lines) heights.push_back(line.height());
    const auto median = heights.begin() + static_cast<std::ptrdiff_t>((heights.size() - 1) / 2);
    std::ranges::nth_element(heights, median);
    const double lineHeight = std::max(*median, 1.0);

    std::vector<QRectF> sorted = lines;
    std::ranges::stable_sort(sorted, {}, middle);
    std::vector<std::vector<QRectF>> rows;
    for (const QRectF& line : sorted) {
        if (!rows.empty() &&
            std::abs(middle(line) - middle(rows.back().front())) < kRowTolerance * lineHeight) {
            rows.back().push_back(line);
        } else {
            rows.push_back({line});
        }
    }
    for (auto& row : rows) std::ranges::sort(row, {}, &QRectF::left);

    std::vector<QRect> listings;
    std::vector<std::vector<QRectF>> run;  // the rows of the run under way
    double lastMiddle = 0;
    const auto closeRun = [&] {
        if (run.size() >= kLeastRows) {
            if (const auto listing = listingOf(run)) listings.push_back(*listing);
        }
        run.clear();
    };
    for (const auto& row : rows) {
        const bool follows =
            !run.empty() && middle(row.front()) - lastMiddle <= kWidestRowPitch * lineHeight;
        if (!holdsFields(row) || !follows) closeRun();
        if (!holdsFields(row)) continue;
        run.push_back(row);
        lastMiddle = middle(row.front());
    }
    closeRun();
    return listings;
}

namespace {

constexpr int kInkContrast = 40;
constexpr int kTile = 48;  // pixels: the ground is told tile by tile

// The shade of the ground under each tile of `grey` (tiles of kTile pixels, row by row): the
// most common shade of the tile and those around it, where most of them lie near that shade;
// -1 where no shade holds the ground (the edge between a dark and a light area). A page whose
// panels differ in colour (a black terminal beside an orange box) has its own ground in each,
// so text on every one of them stands out from its own ground.
std::vector<int> localGround(const QImage& grey) {
    constexpr double kGroundShare = 0.6;  // of the pixels near the ground's shade
    const int width = grey.width();
    const int height = grey.height();
    const int tilesX = (width + kTile - 1) / kTile;
    const int tilesY = (height + kTile - 1) / kTile;
    std::vector<std::array<int, 256>> shades(static_cast<std::size_t>(tilesX) * tilesY);
    for (auto& histogram : shades) histogram.fill(0);
    for (int y = 0; y < height; ++y) {
        const uchar* row = grey.constScanLine(y);
        auto* tileRow = &shades[static_cast<std::size_t>(y / kTile) * tilesX];
        for (int x = 0; x < width; ++x) ++tileRow[x / kTile][row[x]];
    }
    std::vector<int> ground(shades.size(), -1);
    for (int ty = 0; ty < tilesY; ++ty) {
        for (int tx = 0; tx < tilesX; ++tx) {
            std::array<int, 256> around{};
            for (int ny = std::max(0, ty - 1); ny <= std::min(tilesY - 1, ty + 1); ++ny) {
                for (int nx = std::max(0, tx - 1); nx <= std::min(tilesX - 1, tx + 1); ++nx) {
                    const auto& histogram = shades[static_cast<std::size_t>(ny) * tilesX + nx];
                    for (int shade = 0; shade < 256; ++shade) around[shade] += histogram[shade];
                }
            }
            const int mode = static_cast<int>(std::ranges::max_element(around) - around.begin());
            int near = 0;
            int all = 0;
            for (int shade = 0; shade < 256; ++shade) {
                all += around[shade];
                if (std::abs(shade - mode) < kInkContrast) near += around[shade];
            }
            if (near >= kGroundShare * all) ground[static_cast<std::size_t>(ty) * tilesX + tx] = mode;
        }
    }
    return ground;
}

}  // namespace

std::vector<QRect> unreadInk(const QImage& grey, const std::vector<QRectF>& lines) {
    constexpr int kCell = 8;
    constexpr int kInkPerCell = 3;  // pixels
    constexpr int kAroundLine = 3;  // pixels of a line's box edge that still belong to it
    constexpr int kNarrowest = 16;  // pixels: a word of two letters
    constexpr std::size_t kMostParts = 8;
    const int width = grey.width();
    const int height = grey.height();
    if (width <= 0 || height <= 0) return {};
    const std::vector<int> ground = localGround(grey);
    const int tilesX = (width + kTile - 1) / kTile;
    std::vector<bool> covered(static_cast<std::size_t>(width) * height, false);
    for (const QRectF& line : lines) {
        const QRect box = line.toAlignedRect()
                              .adjusted(-kAroundLine, -kAroundLine, kAroundLine, kAroundLine)
                              .intersected(QRect(0, 0, width, height));
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                covered[static_cast<std::size_t>(y) * width + x] = true;
            }
        }
    }
    const int cellsX = (width + kCell - 1) / kCell;
    const int cellsY = (height + kCell - 1) / kCell;
    std::vector<int> ink(static_cast<std::size_t>(cellsX) * cellsY, 0);
    for (int y = 0; y < height; ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            if (covered[static_cast<std::size_t>(y) * width + x]) continue;
            const int here = ground[static_cast<std::size_t>(y / kTile) * tilesX + x / kTile];
            if (here < 0 || std::abs(row[x] - here) < kInkContrast) continue;
            ++ink[static_cast<std::size_t>(y / kCell) * cellsX + x / kCell];
        }
    }
    // Parts: cells with ink joined with their neighbours above and below, and along the row
    // across the gap between two words, so a line of words is one part.
    constexpr int kWordGapCells = 3;
    std::vector<QRect> parts;
    std::vector<int> stack;
    for (int start = 0; start < cellsX * cellsY; ++start) {
        if (ink[static_cast<std::size_t>(start)] < kInkPerCell) continue;
        QRect cells(start % cellsX, start / cellsX, 1, 1);
        ink[static_cast<std::size_t>(start)] = 0;
        stack.push_back(start);
        while (!stack.empty()) {
            const int cell = stack.back();
            stack.pop_back();
            const int cx = cell % cellsX;
            const int cy = cell / cellsX;
            cells |= QRect(cx, cy, 1, 1);
            for (int ny = std::max(0, cy - 1); ny <= std::min(cellsY - 1, cy + 1); ++ny) {
                for (int nx = std::max(0, cx - kWordGapCells);
                     nx <= std::min(cellsX - 1, cx + kWordGapCells); ++nx) {
                    const auto next = static_cast<std::size_t>(ny) * cellsX + nx;
                    if (ink[next] < kInkPerCell) continue;
                    ink[next] = 0;
                    stack.push_back(static_cast<int>(next));
                }
            }
        }
        const QRect part = QRect(cells.x() * kCell, cells.y() * kCell, cells.width() * kCell,
                                 cells.height() * kCell)
                               .intersected(QRect(0, 0, width, height));
        const bool wordSized = part.width() >= kNarrowest && part.height() >= kCell;
        const bool aPicture = 4 * static_cast<qint64>(part.width()) * part.height() >
                              static_cast<qint64>(width) * height;
        if (wordSized && !aPicture) parts.push_back(part);
    }
    std::ranges::stable_sort(parts, std::greater<>(), [](const QRect& part) {
        return static_cast<qint64>(part.width()) * part.height();
    });
    if (parts.size() > kMostParts) parts.resize(kMostParts);
    return parts;
}

}  // namespace platform
