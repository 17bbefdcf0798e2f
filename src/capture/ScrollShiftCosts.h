#pragma once

#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

#include "capture/ScrollStitchSignatures.h"

namespace capture::stitch {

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

    // Shifts `first` to `last`; `overlapOf(s)` gives the Overlap of shift s. `a` and `b` must
    // outlive the costs.
    template <typename OverlapOf>
    ShiftCosts(const Compared& a, const Compared& b, int rows, int first, int last,
               OverlapOf overlapOf)
        : m_a(a), m_b(b), m_first(first), m_overlaps(static_cast<std::size_t>(last - first + 1)),
          m_costs(m_overlaps.size(), std::numeric_limits<float>::quiet_NaN()),
          m_bounds(m_overlaps.size())
    {
        for (int s = first; s <= last; ++s)
            m_overlaps[index(s)] = overlapOf(s);
        computeBounds(rows);
    }

    // Exact and the same on every call: the value a full scan would see.
    float cost(int s);

    // At most cost(s).
    float bound(int s) const { return m_bounds[index(s)]; }

    // The shift of lowest cost among `shifts` and that cost; on equal costs the smallest shift.
    // {fallback, infinity} when `shifts` is empty.
    std::pair<int, float> lowest(std::vector<int> shifts, int fallback);

    // Whether cost(s) ≤ cost(t), working cost(t) out only when the bound can't tell.
    bool notAbove(int s, int t) { return bound(t) > cost(s) || cost(s) <= cost(t); }

private:
    void computeBounds(int rows);
    std::size_t index(int s) const { return static_cast<std::size_t>(s - m_first); }

    const Compared& m_a;
    const Compared& m_b;
    int m_first;
    std::vector<Overlap> m_overlaps;
    std::vector<float> m_costs;  // NaN until worked out
    std::vector<float> m_bounds;
};

}  // namespace capture::stitch
