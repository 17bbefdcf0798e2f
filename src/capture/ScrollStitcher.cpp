#include "capture/ScrollStitcher.h"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <ostream>
#include <span>

namespace capture {

namespace {

constexpr int kBins = ScrollStitcher::kSignatureBins;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Two rows are alike when their compared bins differ by less than this on average (luminance
// units, 0 to 255).
constexpr float kAlikeBelow = 1.0f;
// Every match needs at least this many rows of overlap.
constexpr int kLeastOverlap = 40;

// Sum of |a[i] − b[i]| over n values. Eight independent partial sums let the compiler keep the
// loop in vector registers without reassociating a single running sum.
float sumOfDifferences(const float* a, const float* b, std::size_t n)
{
    float partial[8] = {};
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        for (int lane = 0; lane < 8; ++lane)
            partial[lane] += std::fabs(a[i + lane] - b[i + lane]);
    }
    float sum = 0;
    for (; i < n; ++i)
        sum += std::fabs(a[i] - b[i]);
    for (float p : partial)
        sum += p;
    return sum;
}

// Luminance of `count` pixels 0xAARRGGBB with the ITU-R BT.601 weights, 0 to 255. Blocks of
// eight let the compiler turn the loops below into vector code.
void rowLuma(const std::uint32_t* pixels, int count, float* luma)
{
    const auto one = [](std::uint32_t p) {
        return 0.299f * static_cast<float>(static_cast<std::int32_t>((p >> 16) & 0xFF))
               + 0.587f * static_cast<float>(static_cast<std::int32_t>((p >> 8) & 0xFF))
               + 0.114f * static_cast<float>(static_cast<std::int32_t>(p & 0xFF));
    };
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        for (int lane = 0; lane < 8; ++lane)
            luma[x + lane] = one(pixels[x + lane]);
    }
    for (; x < count; ++x)
        luma[x] = one(pixels[x]);
}

float sumOfLuma(const float* luma, int count)
{
    float partial[8] = {};
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        for (int lane = 0; lane < 8; ++lane)
            partial[lane] += luma[x + lane];
    }
    float sum = 0;
    for (; x < count; ++x)
        sum += luma[x];
    for (float p : partial)
        sum += p;
    return sum;
}

// Sum of |luma[x + 1] − luma[x]| over the first `count` pixels.
float sumOfSteps(const float* luma, int count)
{
    return count < 2 ? 0.0f
                     : sumOfDifferences(luma + 1, luma, static_cast<std::size_t>(count - 1));
}

// The pixels of a frame as 32-bit 0xAARRGGBB values. RGB32 and premultiplied ARGB32 are read as
// they are (the image shares the caller's memory); every other format is converted.
QImage readablePixels(const QImage& image)
{
    if (image.format() == QImage::Format_RGB32
        || image.format() == QImage::Format_ARGB32_Premultiplied)
        return image;
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// A signature array as a search compares it: `bins` values per row, row after row. Either a
// view of a frame's own array (all 48 bins) or a reduced copy holding only the moving bins.
struct Compared {
    const float* data = nullptr;
    int bins = kBins;
    std::vector<float> storage;

    const float* row(int r) const { return data + static_cast<std::size_t>(r) * bins; }
};

Compared compared(const std::vector<float>& all, const std::vector<int>& keep, int rows)
{
    Compared out;
    if (keep.empty()) {
        out.data = all.data();
        return out;
    }
    out.bins = static_cast<int>(keep.size());
    out.storage.resize(static_cast<std::size_t>(rows) * keep.size());
    float* to = out.storage.data();
    for (int r = 0; r < rows; ++r) {
        const float* from = all.data() + static_cast<std::size_t>(r) * kBins;
        for (int bin : keep)
            *to++ = from[bin];
    }
    out.data = out.storage.data();
    return out;
}

bool rowsAlike(const float* a, const float* b, int bins)
{
    return sumOfDifferences(a, b, static_cast<std::size_t>(bins)) < kAlikeBelow * bins;
}

struct FixedRows {
    int header = 0;
    int footer = 0;
};

// Rows at the top and at the bottom that are alike at the same index in both frames. The
// footer never overlaps the header.
FixedRows fixedRows(const Compared& a, const Compared& b, int rows)
{
    FixedRows fixed;
    while (fixed.header < rows && rowsAlike(a.row(fixed.header), b.row(fixed.header), a.bins))
        ++fixed.header;
    const int most = rows - fixed.header;
    while (fixed.footer < most
           && rowsAlike(a.row(rows - 1 - fixed.footer), b.row(rows - 1 - fixed.footer), a.bins))
        ++fixed.footer;
    return fixed;
}

// The cost of candidate shifts between two compared arrays: the mean of |A[r] − B[r + s]| over
// the rows that overlap at shift s and the compared bins. Costs are worked out only when asked
// for, and a cheap lower bound for every shift decides which are worth it: the bins of a row
// summed first, |ΣA − ΣB| ≤ Σ|A − B|, costs one value a row instead of one a bin. A search
// that asks for the lowest cost, or for every cost under a limit, gets exactly the costs and
// shifts that working out every cost would give, usually after a handful of them.
class ShiftCosts {
public:
    // New rows [lo, hi) meet last rows [lo + s, hi + s) at shift s.
    struct Overlap {
        int lo = 0;
        int hi = 0;
    };

    template <typename OverlapOf>
    ShiftCosts(const Compared& a, const Compared& b, int rows, int first, int last,
               OverlapOf overlapOf)
        : m_a(a), m_b(b), m_first(first), m_overlaps(static_cast<std::size_t>(last - first + 1)),
          m_costs(m_overlaps.size(), std::numeric_limits<float>::quiet_NaN()),
          m_bounds(m_overlaps.size())
    {
        const std::vector<float> sumsA = rowSums(a, rows);
        const std::vector<float> sumsB = rowSums(b, rows);
        for (int s = first; s <= last; ++s) {
            const Overlap o = overlapOf(s);
            const std::size_t i = index(s);
            m_overlaps[i] = o;
            const std::size_t count = static_cast<std::size_t>(o.hi - o.lo) * a.bins;
            const float bound = count == 0 ? kInfinity
                                           : sumOfDifferences(sumsA.data() + o.lo,
                                                              sumsB.data() + o.lo + s,
                                                              static_cast<std::size_t>(o.hi - o.lo))
                                                 / static_cast<float>(count);
            // Both sides are float sums of thousands of values: leave a margin far above
            // their rounding, so that a bound never passes over a cost it should not.
            m_bounds[i] = bound * (1 - 1e-3f) - 1e-3f;
        }
    }

    // Exact and the same on every call: the value a full scan would see.
    float cost(int s)
    {
        float& cost = m_costs[index(s)];
        if (std::isnan(cost)) {
            const Overlap o = m_overlaps[index(s)];
            const std::size_t count = static_cast<std::size_t>(o.hi - o.lo) * m_a.bins;
            cost = sumOfDifferences(m_a.row(o.lo), m_b.row(o.lo + s), count)
                   / static_cast<float>(count);
        }
        return cost;
    }

    // At most cost(s).
    float bound(int s) const { return m_bounds[index(s)]; }

    // The shift of lowest cost among `shifts` and that cost; on equal costs the smallest shift.
    // {fallback, infinity} when `shifts` is empty.
    std::pair<int, float> lowest(std::vector<int> shifts, int fallback)
    {
        std::ranges::sort(shifts, [this](int l, int r) { return bound(l) < bound(r); });
        int best = fallback;
        float bestCost = kInfinity;
        for (int s : shifts) {
            if (bound(s) > bestCost)
                break;  // this and every later shift costs more than the best
            const float c = cost(s);
            if (c < bestCost || (c == bestCost && s < best)) {
                best = s;
                bestCost = c;
            }
        }
        return {best, bestCost};
    }

    // Whether cost(s) ≤ cost(t), working cost(t) out only when the bound can't tell.
    bool notAbove(int s, int t) { return bound(t) > cost(s) || cost(s) <= cost(t); }

private:
    static std::vector<float> rowSums(const Compared& c, int rows)
    {
        std::vector<float> sums(static_cast<std::size_t>(rows));
        for (int r = 0; r < rows; ++r) {
            const float* row = c.row(r);
            double sum = 0;
            for (int bin = 0; bin < c.bins; ++bin)
                sum += row[bin];
            sums[static_cast<std::size_t>(r)] = static_cast<float>(sum);
        }
        return sums;
    }

    std::size_t index(int s) const { return static_cast<std::size_t>(s - m_first); }

    const Compared& m_a;
    const Compared& m_b;
    int m_first;
    std::vector<Overlap> m_overlaps;
    std::vector<float> m_costs;  // NaN until worked out
    std::vector<float> m_bounds;
};

const std::vector<float>& signatureArray(const auto& frame, bool smooth)
{
    return smooth ? frame.smooth : frame.profiles;
}

// Asks for the reserved canvas to be backed by 2 MB pages where the kernel offers them on
// request: each frame adds about a megabyte of fresh rows, and touching them page by page costs
// hundreds of page faults a frame (milliseconds inside a virtual machine). Only whole large
// pages inside the buffer are marked; a refusal changes nothing.
void adviseLargePages(char* data, qsizetype bytes)
{
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t last = (begin + static_cast<std::uintptr_t>(bytes)) & ~(kLargePage - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

void releaseSharedCanvas(void* info)
{
    delete static_cast<QByteArray*>(info);
}

}  // namespace

std::string toString(const ScrollStitchStep& step)
{
    using Kind = ScrollStitchStep::Kind;
    switch (step.kind) {
    case Kind::grew:
        return "grew(" + std::to_string(step.rows) + ")";
    case Kind::shrank:
        return "shrank(" + std::to_string(step.rows) + ")";
    case Kind::started:
        return "started";
    case Kind::unchanged:
        return "unchanged";
    case Kind::lost:
        return "lost";
    case Kind::full:
        return "full";
    }
    return "unchanged";
}

std::ostream& operator<<(std::ostream& out, const ScrollStitchStep& step)
{
    return out << toString(step);
}

// ---------------------------------------------------------------------------------------------
// ScrollStitcher

ScrollStitcher::~ScrollStitcher() = default;

std::unique_ptr<ScrollStitcher> ScrollStitcher::create(const QImage& first, int ignoringRight,
                                                       std::int64_t maxPixels)
{
    if (first.isNull() || first.width() < kMinimumWidth || first.height() < kMinimumHeight)
        return nullptr;
    QImage pixels = readablePixels(first);
    if (pixels.isNull())
        return nullptr;

    std::unique_ptr<ScrollStitcher> stitcher(new ScrollStitcher);
    ScrollStitcher& s = *stitcher;
    s.m_width = pixels.width();
    s.m_frameHeight = pixels.height();
    s.m_colorSpace = first.colorSpace().isValid() ? first.colorSpace()
                                                  : QColorSpace(QColorSpace::SRgb);
    const std::int64_t byWidth = std::max<std::int64_t>(0, maxPixels) / s.m_width;
    s.m_heightLimit = static_cast<int>(
        std::max<std::int64_t>(s.m_frameHeight, std::min<std::int64_t>(kMaxRows, byWidth)));
    s.m_columns = s.m_width - std::max(0, ignoringRight);
    if (s.m_columns < 2)
        s.m_columns = 1;

    // The whole canvas is reserved once: the pages are only touched (and committed) as rows
    // arrive, and the buffer never moves, so the capture never holds two copies of it.
    try {
        s.m_canvas.reserve(static_cast<qsizetype>(s.m_heightLimit) * s.m_width * 4);
        adviseLargePages(s.m_canvas.data(), s.m_canvas.capacity());
    } catch (const std::bad_alloc&) {
        // Grown on demand instead.
    }
    s.appendRows(pixels, 0, s.m_frameHeight);
    s.m_tail = s.m_frameHeight;
    s.makeFrame(std::move(pixels), s.m_last);
    return stitcher;
}

void ScrollStitcher::makeFrame(QImage pixels, Frame& frame) const
{
    const int width = m_width;
    const int rows = m_frameHeight;
    const int columns = m_columns;
    const int binWidth = columns < kBins ? 1 : columns / kBins;

    frame.profiles.assign(static_cast<std::size_t>(rows) * kBins, 0.0f);
    frame.detail.assign(static_cast<std::size_t>(rows), 0.0f);
    frame.edges.assign(static_cast<std::size_t>(rows), 0.0f);

    const auto mean = [](float sum, int count) { return sum / static_cast<float>(count); };
    std::vector<float> luma(static_cast<std::size_t>(width));
    for (int r = 0; r < rows; ++r) {
        rowLuma(reinterpret_cast<const std::uint32_t*>(pixels.constScanLine(r)), width,
                luma.data());

        float* profile = frame.profiles.data() + static_cast<std::size_t>(r) * kBins;
        for (int bin = 0; bin < kBins - 1; ++bin) {
            const int from = bin * binWidth;
            const int to = std::min(from + binWidth, columns);
            if (from < to)
                profile[bin] = mean(sumOfLuma(luma.data() + from, to - from), to - from);
        }
        const int lastFrom = (kBins - 1) * binWidth;
        if (lastFrom < columns)
            profile[kBins - 1] = mean(sumOfLuma(luma.data() + lastFrom, columns - lastFrom),
                                      columns - lastFrom);

        frame.detail[r] = sumOfSteps(luma.data(), columns) / 255.0f;

        if (columns < width)
            frame.edges[r] = mean(sumOfLuma(luma.data() + columns, width - columns),
                                  width - columns);
    }

    frame.smooth = frame.profiles;
    for (int r = 2; r + 2 < rows; ++r) {
        const float* p = frame.profiles.data() + static_cast<std::size_t>(r) * kBins;
        float* out = frame.smooth.data() + static_cast<std::size_t>(r) * kBins;
        for (int bin = 0; bin < kBins; ++bin) {
            out[bin] = (p[bin - 2 * kBins] + 4 * p[bin - kBins] + 6 * p[bin] + 4 * p[bin + kBins]
                        + p[bin + 2 * kBins])
                       * 0.0625f;
        }
    }
    frame.pixels = std::move(pixels);
}

std::vector<int> ScrollStitcher::movingBins(const Frame& next) const
{
    const int rows = m_frameHeight;
    std::vector<int> moved;
    for (int bin = 0; bin < kBins; ++bin) {
        float sum = 0;
        for (int r = 0; r < rows; ++r) {
            const std::size_t i = static_cast<std::size_t>(r) * kBins + bin;
            sum += std::fabs(next.profiles[i] - m_last.profiles[i]);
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
std::uint64_t ScrollStitcher::binsFollowingShift(const Frame& next, int shift, int lo,
                                                 int hi) const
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
            apart += std::fabs(next.profiles[at] - m_last.profiles[there]);
            if (r + 1 < hi)
                texture += std::fabs(next.profiles[at + kBins] - next.profiles[at]);
        }
        if (apart / static_cast<float>(rows) < kAlikeBelow
            && texture / static_cast<float>(rows - 1) > kAlikeBelow)
            following |= std::uint64_t{1} << bin;
    }
    return following;
}

bool ScrollStitcher::isMostlyStill(const Frame& next) const
{
    int textured = 0;
    int alike = 0;
    for (int r = 0; r < m_frameHeight; ++r) {
        if (next.detail[r] < 20.0f)
            continue;
        ++textured;
        const std::size_t at = static_cast<std::size_t>(r) * kBins;
        if (rowsAlike(next.profiles.data() + at, m_last.profiles.data() + at, kBins))
            ++alike;
    }
    return textured >= 40 && 10 * alike >= 6 * textured;
}

ScrollStitcher::ShiftMatch ScrollStitcher::matchNear(const Frame& next, int hint)
{
    m_guessed = false;
    if (hint <= 0)
        return matchAnywhere(next);

    const int rows = m_frameHeight;
    const Compared newProfiles = compared(next.profiles, {}, rows);
    const Compared lastProfiles = compared(m_last.profiles, {}, rows);
    const FixedRows fixed = fixedRows(newProfiles, lastProfiles, rows);
    if (fixed.header == rows || isMostlyStill(next))
        return {ShiftMatch::Kind::still};
    const int header = fixed.header;
    const int footer = fixed.footer;

    const int window = hint >= 80 ? hint / 5 : 16;
    // Columns that changed in one place only (a scroll bar's thumb) would raise the cost of
    // the true shift as much as that of any other, letting a shift of lines that look alike win
    // inside the window; this search has no other check, so they are always left out here.
    std::vector<int> bins = movingBins(next);
    if (std::vector<int> beside = binsBesideLocalChange(next, bins); !beside.empty())
        bins = std::move(beside);
    const Compared a = compared(next.smooth, bins, rows);
    const Compared b = compared(m_last.smooth, bins, rows);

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
    m_guessed = shift != farShift && nearCost > 4.8f;

    if (shift + footer >= rows)
        return {ShiftMatch::Kind::still};
    m_lastShift = shift;
    return {ShiftMatch::Kind::matched, shift, header, footer, 0.0f};
}

ScrollStitcher::ShiftMatch ScrollStitcher::matchAnywhere(const Frame& next)
{
    const std::vector<int> bins = movingBins(next);
    struct Pass {
        Signature signature;
        int topMargin;
    };
    const Pass passes[] = {
        {Signature::profiles, 0},
        {Signature::smooth, 0},
        {Signature::smooth, m_frameHeight * 15 / 100},
    };
    for (const Pass& pass : passes) {
        const ShiftMatch match = matchPass(next, bins, pass.signature, pass.topMargin);
        if (match.kind != ShiftMatch::Kind::none)
            return match;
    }

    // A strip that changes on its own while the page scrolls beside it (a scroll bar that is
    // not in the right strip: at the left edge, or inside an area wider than the window) can
    // spoil every shift of a narrow area. Without the columns that changed in one place only,
    // the same searches, with all their checks, run once more.
    const std::vector<int> beside = binsBesideLocalChange(next, bins);
    if (beside.empty())
        return {ShiftMatch::Kind::none};
    for (const Pass& pass : passes) {
        const ShiftMatch match = matchPass(next, beside, pass.signature, pass.topMargin);
        if (match.kind != ShiftMatch::Kind::none)
            return match;
    }
    return {ShiftMatch::Kind::none};
}

// The compared bins (`bins`, all 48 when empty) without those that changed in one place only,
// as a scroll bar does whose thumb moved: bins that moved (their rows differ on average, as in
// movingBins) while every row in which they differ lies within one stretch of at most half the
// frame's height (where the thumb was and is). Page content that scrolled differs all down the
// frame, and at least three such bins must be left to compare. Empty otherwise.
std::vector<int> ScrollStitcher::binsBesideLocalChange(const Frame& next,
                                                       const std::vector<int>& bins) const
{
    const int rows = m_frameHeight;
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
        int last = -1;
        for (int r = 0; r < rows; ++r) {
            const std::size_t at = static_cast<std::size_t>(r) * kBins + bin;
            const float apart = std::fabs(next.profiles[at] - m_last.profiles[at]);
            sum += apart;
            if (apart >= kAlikeBelow) {
                first = std::min(first, r);
                last = r;
            }
        }
        const bool moved = sum / static_cast<float>(rows) > 1.0f;
        const bool inOnePlace = 2 * (last - first + 1) <= rows;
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

ScrollStitcher::ShiftMatch ScrollStitcher::matchPass(const Frame& next,
                                                     const std::vector<int>& bins,
                                                     Signature signature, int topMargin)
{
    const int rows = m_frameHeight;
    const bool smooth = signature == Signature::smooth;
    const Compared a = compared(signatureArray(next, smooth), bins, rows);
    const Compared b = compared(signatureArray(m_last, smooth), bins, rows);

    const FixedRows fixed = fixedRows(a, b, rows);
    if (fixed.header == rows)
        return {ShiftMatch::Kind::still};

    const int end = rows - fixed.footer;
    const int top = std::max({fixed.header, topMargin, std::min(m_headerRows, end - 80)});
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
        if (!m_lastShift)
            return {ShiftMatch::Kind::none};
        const int previous = *m_lastShift;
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

    m_lastShift = shift;
    m_headerRows = fixed.header;
    if (bins.empty()) {
        m_movedBins = (std::uint64_t{1} << kBins) - 1;
    } else {
        for (int bin : bins)
            m_movedBins |= std::uint64_t{1} << bin;
        m_movedBins |= binsFollowingShift(next, shift, lo, hi);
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
    return {ShiftMatch::Kind::matched, shift, fixed.header, fixed.footer, fraction};
}

void ScrollStitcher::noteScrollBar(const Frame& next, int shift)
{
    if (m_sawScrollBar || m_columns >= m_width)
        return;
    const int from = std::max(0, -shift);
    const int to = std::min(m_frameHeight, m_frameHeight - shift);
    int counted = 0;
    for (int r = from; r < to; ++r) {
        if (std::fabs(next.edges[r] - m_last.edges[r + shift]) <= 6.0f)
            continue;
        const float* a = next.profiles.data() + static_cast<std::size_t>(r) * kBins;
        const float* b = m_last.profiles.data() + static_cast<std::size_t>(r + shift) * kBins;
        if (rowsAlike(a, b, kBins) && ++counted == 8) {
            m_sawScrollBar = true;
            return;
        }
    }
}

void ScrollStitcher::removeRows(int rows)
{
    m_height -= rows;
    m_canvas.resize(static_cast<qsizetype>(m_height) * m_width * 4);
}

void ScrollStitcher::appendRows(const QImage& from, int firstRow, int rows)
{
    const qsizetype rowBytes = static_cast<qsizetype>(m_width) * 4;
    const qsizetype at = static_cast<qsizetype>(m_height) * rowBytes;
    m_canvas.resize(at + rows * rowBytes);
    char* to = m_canvas.data() + at;
    for (int r = 0; r < rows; ++r)
        std::memcpy(to + r * rowBytes, from.constScanLine(firstRow + r), rowBytes);
    m_height += rows;
}

ScrollStitchStep ScrollStitcher::add(const QImage& image, int hint, bool exhaustive)
{
    if (image.isNull() || image.width() != m_width || image.height() != m_frameHeight)
        return ScrollStitchStep::lost();
    QImage pixels = readablePixels(image);
    if (pixels.isNull())
        return ScrollStitchStep::lost();
    if (image.colorSpace().isValid() && image.colorSpace() != m_colorSpace)
        pixels.convertToColorSpace(m_colorSpace);
    // The new frame's signatures go into the arrays of the frame before the last. Accepting it
    // swaps it with `m_last`; whichever frame ends up spare lets go of its pixels on return.
    // `next` names the spare slot: nothing reads it after accept().
    Frame& next = m_spare;
    makeFrame(std::move(pixels), next);
    const auto accept = [this] { std::swap(m_last, m_spare); };
    struct ReleasePixels {
        Frame& frame;
        ~ReleasePixels() { frame.pixels = QImage(); }
    } release{m_spare};

    const ShiftMatch match = exhaustive ? matchAnywhere(next) : matchNear(next, hint);
    const int rows = m_frameHeight;
    switch (match.kind) {
    case ShiftMatch::Kind::none:
        return ScrollStitchStep::lost();
    case ShiftMatch::Kind::still:
        noteScrollBar(next, 0);
        accept();
        return ScrollStitchStep::unchanged();
    case ShiftMatch::Kind::matched:
        break;
    }

    int shift = match.shift;
    const int footer = match.footer;
    noteScrollBar(next, shift);
    const int fixedTail = std::min(footer, m_tail);

    if (shift > 0) {
        const float carried = m_subpixel + match.fraction;
        m_subpixel = carried;
        if (carried >= 0.5f && shift + 1 < rows - footer) {
            shift += 1;
            m_subpixel = carried - 1;
        } else if (carried <= -0.5f && shift != 1) {
            shift -= 1;
            m_subpixel = carried + 1;
        }
        if (m_height + shift > m_heightLimit)
            return ScrollStitchStep::full();
        // The old footer goes, and up to a quarter frame above it is redrawn from the newer
        // frame, so the canvas grows by exactly `shift` and ends with the newest footer. The
        // redrawn rows stop below the new frame's fixed header: on a long move they would
        // otherwise paste header rows into the middle of the page.
        const int redrawn = std::max(0, std::min({rows / 4, m_tail - fixedTail,
                                                  rows - fixedTail - shift - match.header}));
        removeRows(fixedTail + redrawn);
        appendRows(next.pixels, rows - fixedTail - shift - redrawn, fixedTail + shift + redrawn);
        m_tail = fixedTail + shift + redrawn;
        accept();
        return ScrollStitchStep::grew(shift);
    }

    const int up = -shift;
    if (m_height - up < rows)
        return ScrollStitchStep::unchanged();
    removeRows(fixedTail + up);
    appendRows(next.pixels, rows - fixedTail, fixedTail);
    m_tail = fixedTail;
    accept();
    return ScrollStitchStep::shrank(up);
}

QImage ScrollStitcher::makeImage() const
{
    if (m_height <= 0)
        return {};
    const int imageWidth = m_sawScrollBar ? m_columns : m_width;
    int x0 = 0;
    int x1 = imageWidth;
    if (m_movedBins != 0) {
        const int smallest = std::countr_zero(m_movedBins);
        const int largest = 63 - std::countl_zero(m_movedBins);
        if (largest - smallest + 1 <= 42) {
            const int w = m_columns < kBins ? 1 : m_columns / kBins;
            const int from = std::max(0, smallest * w - w / 2);
            int to = (largest + 1) * w + w / 2;
            if (largest == kBins - 1)
                to += m_columns;
            to = std::min(to, imageWidth);
            if (from < to) {
                x0 = from;
                x1 = to;
            }
        }
    }

    // The image reads the canvas bytes in place; it holds its own reference to them, so a
    // later change of the canvas copies them first instead of changing the image.
    auto* shared = new QByteArray(m_canvas);
    const auto* bytes = reinterpret_cast<const uchar*>(shared->constData()) + 4 * x0;
    QImage image(bytes, x1 - x0, m_height, static_cast<qsizetype>(m_width) * 4,
                 QImage::Format_RGB32, releaseSharedCanvas, shared);
    if (image.isNull()) {
        delete shared;
        return {};
    }
    image.setColorSpace(m_colorSpace);
    return image;
}

// ---------------------------------------------------------------------------------------------
// ScrollStitchWorker

ScrollStitchWorker::ScrollStitchWorker(int ignoringRight, std::int64_t maxPixels)
    : m_ignoringRight(ignoringRight), m_maxPixels(maxPixels)
{
}

ScrollStitchWorker::~ScrollStitchWorker() = default;

ScrollStitchWorker::Added ScrollStitchWorker::add(const QImage& frame, int hint, bool exhaustive)
{
    std::lock_guard lock(m_mutex);
    if (!m_stitcher) {
        m_stitcher = ScrollStitcher::create(frame, m_ignoringRight, m_maxPixels);
        if (!m_stitcher)
            return {ScrollStitchStep::lost(), 0};
        return {ScrollStitchStep::started(), m_stitcher->height()};
    }
    const ScrollStitchStep step = m_stitcher->add(frame, hint, exhaustive);
    return {step, m_stitcher->height()};
}

QImage ScrollStitchWorker::makeImage() const
{
    std::lock_guard lock(m_mutex);
    return m_stitcher ? m_stitcher->makeImage() : QImage();
}

bool ScrollStitchWorker::hasStitcher() const
{
    std::lock_guard lock(m_mutex);
    return m_stitcher != nullptr;
}

bool ScrollStitchWorker::guessed() const
{
    std::lock_guard lock(m_mutex);
    return m_stitcher && m_stitcher->guessed();
}

std::optional<int> ScrollStitchWorker::lastShift() const
{
    std::lock_guard lock(m_mutex);
    return m_stitcher ? m_stitcher->lastShift() : std::nullopt;
}

}  // namespace capture
