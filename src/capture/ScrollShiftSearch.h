#pragma once

#include <cstdint>
#include <optional>

#include "capture/ScrollStitchSignatures.h"

// How far the page moved between two frames of a scrolling capture: near an expected shift, or
// anywhere up and down with checks against repeated rows. `next` is the new frame, `last` the
// previous accepted one; both have `rows` rows.
namespace capture::stitch {

// The outcome of a search.
struct ShiftMatch {
    enum class Kind { matched, still, none };
    Kind kind = Kind::none;
    int shift = 0;
    int header = 0;  // fixed rows at the top of both frames
    int footer = 0;
    float fraction = 0;  // -0.5 to 0.5, carried between matches
};

// What the searches carry from one frame to the next; owned by the stitcher.
struct SearchState {
    // Set by the latest search near a hint when nothing near the hint matched and the search
    // of every shift found no match either; cleared by every such search.
    bool guessed = false;
    // The shift of the latest successful match; empty before the first.
    std::optional<int> lastShift;
    // The fixed header of the latest successful exhaustive match.
    int headerRows = 0;
    // The most rows a successful exhaustive match has left out at the bottom as a fixed
    // footer. They stay out of later comparisons (up to a quarter of the frame), also where
    // what the footer shows changed too much to tell it as fixed again (a pager's line count
    // that gains a digit and moves the rest of its prompt along).
    int footerRows = 0;
    // Bit i: bin i moved in a successful exhaustive match, or followed the shift of a later
    // match near a hint.
    std::uint64_t movedBins = 0;
};

// Searches shifts 1 to hint + hint/5 (at least 16 past the hint), trusting the hint while a
// shift there matches well; runs matchAnywhere instead when `hint` is 0 or less, or when the
// best shift near the hint matches poorly (a wrong hint).
[[nodiscard]] ShiftMatch matchNear(const FrameSignatures& next, const FrameSignatures& last,
                                   int rows, int hint, SearchState& state);

// Searches every shift up and down, in passes of growing tolerance, once more without the
// columns that changed in one place only, and once more with bands at the top and the bottom
// left out that stay in place while a little of what they show changes.
[[nodiscard]] ShiftMatch matchAnywhere(const FrameSignatures& next, const FrameSignatures& last,
                                       int rows, SearchState& state);

}  // namespace capture::stitch
