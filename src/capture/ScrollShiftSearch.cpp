#include "capture/ScrollShiftSearch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

#include "capture/ScrollColumnAnalysis.h"
#include "capture/ScrollShiftCosts.h"

namespace capture::stitch {

namespace {

// Which signature array a search compares.
enum class Signature { profiles, smooth };

const std::vector<float>& signatureArray(const FrameSignatures& frame, Signature signature)
{
    return signature == Signature::smooth ? frame.smooth : frame.profiles;
}

// The footer a search leaves out: the rows fixed now, or as many as an earlier match found,
// up to a quarter of the frame.
int footerLeftOut(const FixedRows& fixed, int rows, const SearchState& state)
{
    return std::max(fixed.footer, std::min({state.footerRows, rows / 4, rows - fixed.header}));
}

ShiftMatch matchPass(const FrameSignatures& next, const FrameSignatures& last, int rows,
                     const std::vector<int>& bins, Signature signature, int topMargin,
                     FixedRule rule, SearchState& state)
{
    const Compared a = compared(signatureArray(next, signature), bins, rows);
    const Compared b = compared(signatureArray(last, signature), bins, rows);

    const FixedRows fixed = fixedRows(a, b, rows, rule);
    if (fixed.header == rows)
        return {ShiftMatch::Kind::still};

    const int footer = footerLeftOut(fixed, rows, state);
    const int end = rows - footer;
    const int top = std::max({fixed.header, topMargin, std::min(state.headerRows, end - 80)});
    const int span = end - top;
    if (span * 4 < rows)
        return {ShiftMatch::Kind::still};
    if (span <= kLeastOverlap)
        return {ShiftMatch::Kind::none};

    const int least = span < 240 ? kLeastOverlap : span / 6;
    const int range = span - least;

    // Texture of any row range of the new frame from one subtraction.
    std::vector<double> texture(static_cast<std::size_t>(rows) + 1, 0.0);
    for (int r = 0; r < rows; ++r)
        texture[r + 1] = texture[r] + next.detail[r];

    const auto newRows = [&](int s) {
        return s < 0 ? ShiftCosts::Overlap{top - s, end} : ShiftCosts::Overlap{top, end - s};
    };
    ShiftCosts costs(a, b, rows, -range, range, newRows);
    constexpr float kMatchesAtMost = 1.6f;
    std::vector<int> shifts;
    for (int s = -range; s <= range; ++s) {
        if (costs.bound(s) <= kMatchesAtMost)
            shifts.push_back(s);
    }
    const auto [best, bestCost] = costs.lowest(std::move(shifts), -range);
    if (bestCost > kMatchesAtMost)
        return {ShiftMatch::Kind::none};

    // Other shifts nearly as good (a page of repeated rows) make the best one untrustworthy
    // unless the previous shift clearly points to one of them.
    std::vector<int> candidates{best};
    const float rivalCost = 1.35f * bestCost + 0.25f;
    for (int s = -range; s <= range; ++s) {
        if (std::abs(s - best) < 7 || costs.bound(s) > rivalCost || costs.cost(s) > rivalCost)
            continue;
        const bool belowLeft = s == -range || costs.notAbove(s, s - 1);
        const bool belowRight = s == range || costs.notAbove(s, s + 1);
        if (belowLeft && belowRight)
            candidates.push_back(s);
    }
    int shift = best;
    if (candidates.size() > 1) {
        if (!state.lastShift)
            return {ShiftMatch::Kind::none};
        const int previous = *state.lastShift;
        std::stable_sort(candidates.begin(), candidates.end(), [previous](int l, int r) {
            return std::abs(l - previous) < std::abs(r - previous);
        });
        const int d0 = std::abs(candidates[0] - previous);
        const int d1 = std::abs(candidates[1] - previous);
        if (!(2 * d0 < d1))
            return {ShiftMatch::Kind::none};
        shift = candidates[0];
    }

    const auto [lo, hi] = newRows(shift);
    if (texture[hi] - texture[lo] < 400.0)
        return {ShiftMatch::Kind::none};
    if (shift == 0)
        return {ShiftMatch::Kind::still};

    state.lastShift = shift;
    state.headerRows = fixed.header;
    state.footerRows = footer;
    if (bins.empty()) {
        state.movedBins = (std::uint64_t{1} << kBins) - 1;
    } else {
        for (int bin : bins)
            state.movedBins |= std::uint64_t{1} << bin;
        state.movedBins |= binsFollowingShift(next, last, shift, lo, hi);
    }

    float fraction = 0;
    if (shift != -range && shift != range) {
        const float below = costs.cost(shift - 1);
        const float above = costs.cost(shift + 1);
        const float centre = costs.cost(shift);
        const float curve = below - 2 * centre + above;
        if (std::isfinite(below) && std::isfinite(above) && curve > 0.0001f)
            fraction = std::clamp(0.5f * (below - above) / curve, -0.5f, 0.5f);
    }
    return {ShiftMatch::Kind::matched, shift, fixed.header, footer, fraction};
}

}  // namespace

ShiftMatch matchNear(const FrameSignatures& next, const FrameSignatures& last, int rows, int hint,
                     SearchState& state)
{
    state.guessed = false;
    if (hint <= 0)
        return matchAnywhere(next, last, rows, state);

    const Compared newProfiles = compared(next.profiles, {}, rows);
    const Compared lastProfiles = compared(last.profiles, {}, rows);
    const FixedRows fixed = fixedRows(newProfiles, lastProfiles, rows);
    if (fixed.header == rows || isMostlyStill(next, last, rows))
        return {ShiftMatch::Kind::still};
    const int header = fixed.header;
    const int footer = footerLeftOut(fixed, rows, state);

    const int window = hint >= 80 ? hint / 5 : 16;
    // Columns that changed in one place only (a scroll bar's thumb) would raise the cost of
    // the true shift as much as that of any other, letting a shift of lines that look alike win
    // inside the window; this search has no other check, so they are always left out here.
    std::vector<int> bins = movingBins(next, last, rows);
    if (std::vector<int> beside = binsBesideLocalChange(next, last, rows, bins); !beside.empty())
        bins = std::move(beside);
    const Compared a = compared(next.smooth, bins, rows);
    const Compared b = compared(last.smooth, bins, rows);

    // Shifts 1 to hint + window, each compared over the rows between the fixed ones; shifts
    // leaving fewer than kLeastOverlap rows are not tried.
    const int lastShift = hint + window;
    ShiftCosts costs(a, b, rows, 1, lastShift, [&](int j) {
        return ShiftCosts::Overlap{header, std::max(header, rows - footer - j)};
    });
    std::vector<int> far;
    std::vector<int> near;
    for (int j = 1; j <= lastShift; ++j) {
        if (rows - footer - j - header >= kLeastOverlap)
            (j < hint - window ? far : near).push_back(j);
    }
    const auto [nearShift, nearCost] = costs.lowest(std::move(near), hint);
    const auto [farShift, farCost] = costs.lowest(std::move(far), 0);

    // A best shift on the edge of the window usually means the costs go on falling beyond it,
    // where the window does not look, so the expected shift is kept instead. Below the window
    // the far group does look, though: a good match on the lower edge that costs less than the
    // shift beyond it is a true minimum (the last, shorter move at a page's end), and taking
    // the expected shift there would stitch the difference twice.
    constexpr float kTrustedAwayFromHint = 3.2f;
    const int lowerEdge = hint - window;
    const bool trueMinimumOnLowerEdge = nearShift == lowerEdge && lowerEdge > 1
                                        && nearCost <= kTrustedAwayFromHint
                                        && rows - footer - (lowerEdge - 1) - header >= kLeastOverlap
                                        && nearCost < costs.cost(lowerEdge - 1);
    int shift = nearShift;
    if (std::abs(nearShift - hint) == window && !trueMinimumOnLowerEdge)
        shift = hint;
    if (3 * farCost < nearCost && farCost <= kTrustedAwayFromHint)
        shift = farShift;

    // A shift near the hint that matches poorly means the hint was wrong (the page moved
    // further than expected, or elsewhere): every shift is searched instead, and when that
    // finds nothing either the frame is lost rather than stitched at a guess. The expected
    // shift itself may leave fewer than kLeastOverlap rows between the fixed ones, or none
    // (a cost of 0 / 0): too few to tell, so that is a poor match too.
    constexpr float kPoorMatch = 4.8f;
    const bool overlapsEnough = rows - footer - shift - header >= kLeastOverlap;
    const float cost = overlapsEnough ? costs.cost(shift) : std::numeric_limits<float>::infinity();
    if (!std::isfinite(cost) || cost > kPoorMatch) {
        const ShiftMatch anywhere = matchAnywhere(next, last, rows, state);
        state.guessed = anywhere.kind == ShiftMatch::Kind::none;
        return anywhere;
    }

    if (shift + footer >= rows)
        return {ShiftMatch::Kind::still};
    state.lastShift = shift;
    // Columns the page only fills further down (the longer numbers of a listing's later lines)
    // follow the shift here, long after the exhaustive match that first told the moving
    // columns: once the picture is to be cut to those, these stay in it too, or the cut would
    // run through them.
    if (state.movedBins != 0)
        state.movedBins |= binsFollowingShift(next, last, shift, header, rows - footer - shift);
    return {ShiftMatch::Kind::matched, shift, header, footer, 0.0f};
}

ShiftMatch matchAnywhere(const FrameSignatures& next, const FrameSignatures& last, int rows,
                         SearchState& state)
{
    const std::vector<int> bins = movingBins(next, last, rows);
    struct Pass {
        Signature signature;
        int topMargin;
    };
    const Pass passes[] = {
        {Signature::profiles, 0},
        {Signature::smooth, 0},
        {Signature::smooth, rows * 15 / 100},
    };
    const auto search = [&](const std::vector<int>& compared, FixedRule rule) {
        for (const Pass& pass : passes) {
            const ShiftMatch match = matchPass(next, last, rows, compared, pass.signature,
                                               pass.topMargin, rule, state);
            if (match.kind != ShiftMatch::Kind::none)
                return match;
        }
        return ShiftMatch{};
    };
    if (const ShiftMatch match = search(bins, FixedRule::alike);
        match.kind != ShiftMatch::Kind::none)
        return match;

    // A strip that changes on its own while the page scrolls beside it (a scroll bar that is
    // not in the right strip: at the left edge, or inside an area wider than the window) can
    // spoil every shift of a narrow area. Without the columns that changed in one place only,
    // the same searches, with all their checks, run once more.
    const std::vector<int> beside = binsBesideLocalChange(next, last, rows, bins);
    if (!beside.empty()) {
        if (const ShiftMatch match = search(beside, FixedRule::alike);
            match.kind != ShiftMatch::Kind::none)
            return match;
    }

    // A band at the top or the bottom that stays in place while a little of what it shows
    // changes (a pager's prompt counting the lines, a status bar's clock) is compared with the
    // page at every shift and spoils them all. With such bands left out, the searches run once
    // more, where such a band is there. Only a move counts then: whether the page stood still
    // was told above, by the rows that stayed exactly alike.
    const Compared newProfiles = compared(next.profiles, bins, rows);
    const Compared lastProfiles = compared(last.profiles, bins, rows);
    const FixedRows alike = fixedRows(newProfiles, lastProfiles, rows, FixedRule::alike);
    const FixedRows mostly = fixedRows(newProfiles, lastProfiles, rows, FixedRule::mostlyAlike);
    if (mostly.header == alike.header && mostly.footer == alike.footer)
        return {ShiftMatch::Kind::none};
    for (const std::vector<int>* compared : {&bins, &beside}) {
        if (compared == &beside && beside.empty())
            continue;
        if (const ShiftMatch match = search(*compared, FixedRule::mostlyAlike);
            match.kind == ShiftMatch::Kind::matched)
            return match;
    }
    return {ShiftMatch::Kind::none};
}

}  // namespace capture::stitch
