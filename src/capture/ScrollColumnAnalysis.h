#pragma once

#include <cstdint>
#include <vector>

#include "capture/ScrollStitchSignatures.h"

// What the scroll stitcher learns about the columns of two successive frames: which bins moved
// with the page, which stayed put (side bars), which changed in one place only (a scroll bar's
// thumb), and whether the strip at the right edge holds a moving scroll bar. `next` is the new
// frame, `last` the previous accepted one; both have `rows` rows.
namespace capture::stitch {

// The bins that moved between the two frames, with gaps of one or two still bins between
// moving ones filled in; empty when fewer than 3 or more than 42 moved (compare them all).
[[nodiscard]] std::vector<int> movingBins(const FrameSignatures& next,
                                          const FrameSignatures& last, int rows);

// Bit i set: bin i looks unchanged in place but follows the page at `shift` over the new
// frame's rows [lo, hi), showing rows that vary from one to the next.
[[nodiscard]] std::uint64_t binsFollowingShift(const FrameSignatures& next,
                                               const FrameSignatures& last, int shift, int lo,
                                               int hi);

// Most textured rows of the new frame are alike in place: the page did not move.
[[nodiscard]] bool isMostlyStill(const FrameSignatures& next, const FrameSignatures& last,
                                 int rows);

// The compared bins (`bins`, all 48 when empty) without those that changed in one place only;
// empty when none was left out or fewer than three moving bins remain.
[[nodiscard]] std::vector<int> binsBesideLocalChange(const FrameSignatures& next,
                                                     const FrameSignatures& last, int rows,
                                                     const std::vector<int>& bins);

// At `shift`, at least 8 rows match while the right strip beside them changed: a scroll bar's
// thumb moves there.
[[nodiscard]] bool rightStripMovesApart(const FrameSignatures& next,
                                        const FrameSignatures& last, int rows, int shift);

// The columns of the final picture, `imageWidth` wide, that scrolled with the page, [from,
// to): those of the bins in `movedBins` (bit i: bin i moved in a match), the last bin reaching
// to the picture's right edge; all of [0, imageWidth) when no bin moved or when they span more
// than 42 bins. `columns` is how many columns fed the bins.
struct ColumnSpan {
    int from = 0;
    int to = 0;
};
[[nodiscard]] ColumnSpan scrollingColumns(std::uint64_t movedBins, int columns, int imageWidth);

}  // namespace capture::stitch
