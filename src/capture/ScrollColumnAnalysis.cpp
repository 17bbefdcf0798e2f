#include "capture/ScrollColumnAnalysis.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>

namespace capture::stitch {

std::vector<int> movingBins(const FrameSignatures& next, const FrameSignatures& last, int rows)
{
    std::vector<int> moved;
    for (int bin = 0; bin < kBins; ++bin) {
        float sum = 0;
        for (int r = 0; r < rows; ++r) {
            const std::size_t i = static_cast<std::size_t>(r) * kBins + bin;
            sum += std::fabs(next.profiles[i] - last.profiles[i]);
        }
        if (sum / static_cast<float>(rows) > 1.0f)
            moved.push_back(bin);
    }
    if (moved.size() < 3 || moved.size() > 42)
        return {};

    // Gaps of one or two still bins between moving ones are compared too: a column of text
    // that happens to look alike in both frames is still part of the pane.
    std::vector<int> keep;
    for (std::size_t i = 0; i < moved.size(); ++i) {
        if (i > 0 && moved[i] - moved[i - 1] <= 3) {
            for (int bin = moved[i - 1] + 1; bin < moved[i]; ++bin)
                keep.push_back(bin);
        }
        keep.push_back(moved[i]);
    }
    return keep;
}

// Columns that look the same at the same place in both frames count as still, but some of them
// scrolled with the page: lines that share their words, scrolled by whole lines, look unchanged
// except where they differ. Such a bin shows rows that vary from one to the next and still
// match at the shift the page moved by, which a side bar that stays put does not (unless it is
// plain, and a plain strip is no loss to the picture). The new frame's rows [lo, hi) meet the
// last frame's rows [lo + shift, hi + shift).
std::uint64_t binsFollowingShift(const FrameSignatures& next, const FrameSignatures& last,
                                 int shift, int lo, int hi)
{
    const int rows = hi - lo;
    if (rows < 2)
        return 0;
    std::uint64_t following = 0;
    for (int bin = 0; bin < kBins; ++bin) {
        float apart = 0;
        float texture = 0;
        for (int r = lo; r < hi; ++r) {
            const std::size_t at = static_cast<std::size_t>(r) * kBins + bin;
            const std::size_t there = static_cast<std::size_t>(r + shift) * kBins + bin;
            apart += std::fabs(next.profiles[at] - last.profiles[there]);
            if (r + 1 < hi)
                texture += std::fabs(next.profiles[at + kBins] - next.profiles[at]);
        }
        if (apart / static_cast<float>(rows) < kAlikeBelow
            && texture / static_cast<float>(rows - 1) > kAlikeBelow)
            following |= std::uint64_t{1} << bin;
    }
    return following;
}

bool isMostlyStill(const FrameSignatures& next, const FrameSignatures& last, int rows)
{
    int textured = 0;
    int alike = 0;
    for (int r = 0; r < rows; ++r) {
        if (next.detail[r] < 20.0f)
            continue;
        ++textured;
        const std::size_t at = static_cast<std::size_t>(r) * kBins;
        if (rowsAlike(next.profiles.data() + at, last.profiles.data() + at, kBins))
            ++alike;
    }
    return textured >= 40 && 10 * alike >= 6 * textured;
}

// Bins that changed in one place only, as a scroll bar does whose thumb moved: bins that moved
// (their rows differ on average, as in movingBins) while every row in which they differ lies
// within one stretch of at most half the frame's height (where the thumb was and is). Page
// content that scrolled differs all down the frame, and at least three such bins must be left
// to compare.
std::vector<int> binsBesideLocalChange(const FrameSignatures& next, const FrameSignatures& last,
                                       int rows, const std::vector<int>& bins)
{
    std::vector<int> numbers = bins;
    if (numbers.empty()) {
        for (int bin = 0; bin < kBins; ++bin)
            numbers.push_back(bin);
    }
    std::vector<int> beside;
    int leftOut = 0;
    int scrolled = 0;
    for (int bin : numbers) {
        float sum = 0;
        int first = rows;
        int lastRow = -1;
        for (int r = 0; r < rows; ++r) {
            const std::size_t at = static_cast<std::size_t>(r) * kBins + bin;
            const float apart = std::fabs(next.profiles[at] - last.profiles[at]);
            sum += apart;
            if (apart >= kAlikeBelow) {
                first = std::min(first, r);
                lastRow = r;
            }
        }
        const bool moved = sum / static_cast<float>(rows) > 1.0f;
        const bool inOnePlace = 2 * (lastRow - first + 1) <= rows;
        if (moved && inOnePlace) {
            ++leftOut;
            continue;
        }
        beside.push_back(bin);
        if (moved)
            ++scrolled;
    }
    if (leftOut == 0 || scrolled < 3)
        return {};
    return beside;
}

bool rightStripMovesApart(const FrameSignatures& next, const FrameSignatures& last, int rows,
                          int shift)
{
    const int from = std::max(0, -shift);
    const int to = std::min(rows, rows - shift);
    int counted = 0;
    for (int r = from; r < to; ++r) {
        if (std::fabs(next.edges[r] - last.edges[r + shift]) <= 6.0f)
            continue;
        const float* a = next.profiles.data() + static_cast<std::size_t>(r) * kBins;
        const float* b = last.profiles.data() + static_cast<std::size_t>(r + shift) * kBins;
        if (rowsAlike(a, b, kBins) && ++counted == 8)
            return true;
    }
    return false;
}

ColumnSpan scrollingColumns(std::uint64_t movedBins, int columns, int imageWidth)
{
    if (movedBins == 0)
        return {0, imageWidth};
    const int smallest = std::countr_zero(movedBins);
    const int largest = 63 - std::countl_zero(movedBins);
    if (largest - smallest + 1 > 42)
        return {0, imageWidth};
    const int w = columns < kBins ? 1 : columns / kBins;
    const int from = std::min(smallest * w, imageWidth);
    const int to = largest == kBins - 1 ? imageWidth : std::min((largest + 1) * w, imageWidth);
    if (from >= to)
        return {0, imageWidth};
    return {from, to};
}

}  // namespace capture::stitch
