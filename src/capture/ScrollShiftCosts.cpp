#include "capture/ScrollShiftCosts.h"

#include <algorithm>
#include <cmath>

namespace capture::stitch {

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

std::vector<float> rowSums(const Compared& c, int rows)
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

}  // namespace

void ShiftCosts::computeBounds(int rows)
{
    const std::vector<float> sumsA = rowSums(m_a, rows);
    const std::vector<float> sumsB = rowSums(m_b, rows);
    for (std::size_t i = 0; i < m_overlaps.size(); ++i) {
        const int s = m_first + static_cast<int>(i);
        const Overlap o = m_overlaps[i];
        const std::size_t count = static_cast<std::size_t>(o.hi - o.lo) * m_a.bins;
        const float bound = count == 0 ? kInfinity
                                       : sumOfDifferences(sumsA.data() + o.lo,
                                                          sumsB.data() + o.lo + s,
                                                          static_cast<std::size_t>(o.hi - o.lo))
                                             / static_cast<float>(count);
        // Both sides are float sums of thousands of values: leave a margin far above their
        // rounding, so that a bound never passes over a cost it should not.
        m_bounds[i] = bound * (1 - 1e-3f) - 1e-3f;
    }
}

float ShiftCosts::cost(int s)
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

std::pair<int, float> ShiftCosts::lowest(std::vector<int> shifts, int fallback)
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

}  // namespace capture::stitch
