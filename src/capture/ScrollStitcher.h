#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include <QByteArray>
#include <QColorSpace>
#include <QImage>

#include "capture/ScrollShiftSearch.h"
#include "capture/ScrollStitchSignatures.h"
#include "capture/ScrollStitchStep.h"
#include "platform/ImageCodec.h"

namespace capture {

// Joins successive screenshots of one area of a scrolling page into one tall picture.
//
// Each new frame is compared with the previous accepted frame only (never with the stitched
// canvas) through row signatures: each pixel row's luminance reduced to 48 column bins. The
// vertical shift between the two is found and the rows that scrolled into view are appended to
// the canvas. Along the way it recognises rows that stay put (a fixed header or footer inside
// the area), columns that stay put (side bars beside the scrolling pane), a scroll bar moving
// in the right strip, columns that change in one place only (a scroll bar elsewhere, left out
// of a match it would spoil) and scrolling back up; it stops growing at a height limit. The
// final picture is as wide as the area, less a scroll bar that moved in the right strip; the
// columns that stay put show what the first frame showed there.
//
// All sizes are image pixels. Frames are held as 32-bit pixels 0xAARRGGBB (RGB32 as given, or
// converted to ARGB32 premultiplied), so a captured RGB32 frame is read without a copy. The
// canvas is one contiguous buffer, reserved once at the height limit and only changed at its
// end, so it is never copied while the capture runs. Not thread-safe: it is owned
// by one ScrollStitchWorker, which serialises every call.
//
// This class assembles the page; the signatures (ScrollStitchSignatures), the shift searches
// (ScrollShiftSearch, ScrollShiftCosts) and what the columns show (ScrollColumnAnalysis) live
// beside it.
class ScrollStitcher {
public:
    static constexpr int kSignatureBins = stitch::kBins;
    static constexpr int kMaxRows = 65000;
    static constexpr std::int64_t kDefaultMaxPixels = platform::kLargestPicturePixels;
    static constexpr int kMinimumWidth = 2;
    static constexpr int kMinimumHeight = 81;

    // Starts a stitch with `first`, which fixes the frame size. `ignoringRight` is the width of
    // the strip at the right edge left out of the signatures (where a scroll bar sits);
    // `maxPixels` bounds width × canvas height. Returns null when the frame is smaller than
    // 2 × 81 pixels or can't be read.
    [[nodiscard]] static std::unique_ptr<ScrollStitcher> create(
        const QImage& first, int ignoringRight, std::int64_t maxPixels = kDefaultMaxPixels);

    ~ScrollStitcher();
    ScrollStitcher(const ScrollStitcher&) = delete;
    ScrollStitcher& operator=(const ScrollStitcher&) = delete;

    // Adds the next frame. `hint` is the expected shift in rows (the page moving up by that
    // many), 0 when there is none. With `exhaustive` every shift up and down is searched;
    // otherwise only shifts down to hint + hint/5 are, trusting the hint while a shift there
    // matches well (an exhaustive search runs instead when the hint is 0 or less or matches
    // poorly; a frame that matches nowhere is `lost`, never stitched at a guess). A frame of
    // another size gives `lost`.
    ScrollStitchStep add(const QImage& frame, int hint, bool exhaustive);

    // The stitched picture so far, ARGB32 without alpha (Format_RGB32) in the first frame's
    // colour space: as wide as a frame, without the right strip once a scroll bar was seen
    // there. The columns that scrolled with the page are the canvas; beside them (side bars
    // that stayed put) it shows the first frame: its rows above the footer, the last of them
    // drawn on down to the footer, and its footer at the bottom. Shares the canvas's memory
    // (copy on write) when every column scrolled, so taking it costs no copy then. Null when
    // there is nothing to show.
    [[nodiscard]] QImage makeImage() const;

    [[nodiscard]] int width() const { return m_width; }
    [[nodiscard]] int frameHeight() const { return m_frameHeight; }
    [[nodiscard]] int height() const { return m_height; }
    [[nodiscard]] int heightLimit() const { return m_heightLimit; }
    // How many columns, counted from the left, feed the signatures.
    [[nodiscard]] int columns() const { return m_columns; }
    // Set by the latest search near a hint when nothing near the hint matched and the search
    // of every shift found nothing either (the frame was lost); cleared by every such search.
    [[nodiscard]] bool guessed() const { return m_search.guessed; }
    [[nodiscard]] bool sawScrollBar() const { return m_sawScrollBar; }
    // The shift of the latest successful match; empty before the first.
    [[nodiscard]] std::optional<int> lastShift() const { return m_search.lastShift; }
    // The rows at the top and the bottom of the frame that stayed put in the latest match
    // that moved the page (a header and a footer); 0 before the first.
    [[nodiscard]] int fixedRows() const { return m_fixedRows; }

private:
    ScrollStitcher() = default;

    void noteScrollBar(const stitch::FrameSignatures& next, int shift);
    void removeRows(int rows);
    void appendRows(const QImage& from, int firstRow, int rows);

    int m_width = 0;
    int m_frameHeight = 0;
    int m_heightLimit = 0;
    int m_columns = 0;
    QColorSpace m_colorSpace;
    QByteArray m_canvas;  // m_height rows of m_width ARGB32 pixels
    int m_height = 0;
    int m_tail = 0;  // rows at the end of the canvas that came from the latest accepted frame
    // The first frame's pixels, for the columns of the picture that stayed put.
    QImage m_first;
    // Rows at the end of the canvas that are the newest frame's fixed footer, as the latest
    // move found them.
    int m_footerRows = 0;
    stitch::FrameSignatures m_last;
    // The arrays of the frame before `m_last`, reused for the next frame.
    stitch::FrameSignatures m_spare;
    bool m_sawScrollBar = false;
    stitch::SearchState m_search;
    float m_subpixel = 0;  // fraction of a row carried from one match to the next
    int m_fixedRows = 0;
};

// Owns the stitcher of one scrolling capture and serialises every call to it. Each call blocks
// while it runs (an exhaustive add of a large frame takes tens of milliseconds), so callers
// run it off the main thread, one frame in flight at a time.
class ScrollStitchWorker {
public:
    struct Added {
        ScrollStitchStep step;
        int height = 0;  // canvas rows after the step
        int fixedRows = 0;  // the stitcher's fixedRows() after the step
    };

    explicit ScrollStitchWorker(int ignoringRight,
                                std::int64_t maxPixels = ScrollStitcher::kDefaultMaxPixels);
    ~ScrollStitchWorker();
    ScrollStitchWorker(const ScrollStitchWorker&) = delete;
    ScrollStitchWorker& operator=(const ScrollStitchWorker&) = delete;

    // The first call makes the stitcher from `frame` and gives `started` with its height, or
    // `lost` with 0 when it can't be made (the next call tries again). Later calls add the
    // frame to the stitcher.
    Added add(const QImage& frame, int hint, bool exhaustive);
    // Null while there is no stitcher.
    [[nodiscard]] QImage makeImage() const;
    [[nodiscard]] bool hasStitcher() const;
    // The stitcher's flag after the latest add; false while there is no stitcher.
    [[nodiscard]] bool guessed() const;
    // The stitcher's latest matched shift: a caller can use it as the hint for later frames.
    [[nodiscard]] std::optional<int> lastShift() const;

private:
    const int m_ignoringRight;
    const std::int64_t m_maxPixels;
    mutable std::mutex m_mutex;
    std::unique_ptr<ScrollStitcher> m_stitcher;  // guarded by m_mutex
};

}  // namespace capture
