#include "capture/ScrollStitcher.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "capture/ScrollColumnAnalysis.h"

namespace capture {

namespace {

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

// ---------------------------------------------------------------------------------------------
// ScrollStitcher

ScrollStitcher::~ScrollStitcher() = default;

std::unique_ptr<ScrollStitcher> ScrollStitcher::create(const QImage& first, int ignoringRight,
                                                       std::int64_t maxPixels)
{
    if (first.isNull() || first.width() < kMinimumWidth || first.height() < kMinimumHeight)
        return nullptr;
    QImage pixels = stitch::readablePixels(first);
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
    s.m_first = pixels;
    stitch::readSignatures(std::move(pixels), s.m_columns, s.m_last);
    return stitcher;
}

void ScrollStitcher::noteScrollBar(const stitch::FrameSignatures& next, int shift)
{
    if (m_sawScrollBar || m_columns >= m_width)
        return;
    m_sawScrollBar = stitch::rightStripMovesApart(next, m_last, m_frameHeight, shift);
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
    QImage pixels = stitch::readablePixels(image);
    if (pixels.isNull())
        return ScrollStitchStep::lost();
    if (image.colorSpace().isValid() && image.colorSpace() != m_colorSpace)
        pixels.convertToColorSpace(m_colorSpace);
    // The new frame's signatures go into the arrays of the frame before the last. Accepting it
    // swaps it with `m_last`; whichever frame ends up spare lets go of its pixels on return.
    // `next` names the spare slot: nothing reads it after accept().
    stitch::FrameSignatures& next = m_spare;
    stitch::readSignatures(std::move(pixels), m_columns, next);
    const auto accept = [this] { std::swap(m_last, m_spare); };
    struct ReleasePixels {
        stitch::FrameSignatures& frame;
        ~ReleasePixels() { frame.pixels = QImage(); }
    } release{m_spare};

    using stitch::ShiftMatch;
    const ShiftMatch match = exhaustive
                                 ? stitch::matchAnywhere(next, m_last, m_frameHeight, m_search)
                                 : stitch::matchNear(next, m_last, m_frameHeight, hint, m_search);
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
    m_fixedRows = match.header + footer;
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
        m_footerRows = fixedTail;
        accept();
        return ScrollStitchStep::grew(shift);
    }

    const int up = -shift;
    if (m_height - up < rows)
        return ScrollStitchStep::unchanged();
    removeRows(fixedTail + up);
    appendRows(next.pixels, rows - fixedTail, fixedTail);
    m_tail = fixedTail;
    m_footerRows = fixedTail;
    accept();
    return ScrollStitchStep::shrank(up);
}

QImage ScrollStitcher::makeImage() const
{
    if (m_height <= 0)
        return {};
    // The image reads the canvas bytes in place; it holds its own reference to them, so a
    // later change of the canvas copies them first instead of changing the image.
    // A scroll bar moving in the right strip is left out: it shows nothing of the page.
    const int width = m_sawScrollBar ? m_columns : m_width;
    auto* shared = new QByteArray(m_canvas);
    QImage image(reinterpret_cast<const uchar*>(shared->constData()), width, m_height,
                 static_cast<qsizetype>(m_width) * 4, QImage::Format_RGB32, releaseSharedCanvas,
                 shared);
    if (image.isNull()) {
        delete shared;
        return {};
    }
    image.setColorSpace(m_colorSpace);

    const auto [from, to] = stitch::scrollingColumns(m_search.movedBins, m_columns, width);
    if (from == 0 && to == width)
        return image;
    // Beside the page the canvas holds the same rows of a side bar over and over. Those
    // columns show the first frame instead: its rows above the footer, the last of them drawn
    // on down to the footer, and its own footer rows at the bottom.
    QImage picture = image.copy();
    if (picture.isNull())
        return image;
    const int footerStart = m_height - m_footerRows;
    const int lastAbove = std::max(0, m_frameHeight - m_footerRows - 1);
    const qsizetype leftBytes = static_cast<qsizetype>(from) * 4;
    const qsizetype rightAt = static_cast<qsizetype>(to) * 4;
    const qsizetype rightBytes = static_cast<qsizetype>(width - to) * 4;
    for (int y = 0; y < m_height; ++y) {
        const int row = y < footerStart ? std::min(y, lastAbove) : y - (m_height - m_frameHeight);
        const uchar* source = m_first.constScanLine(row);
        uchar* line = picture.scanLine(y);
        std::memcpy(line, source, leftBytes);
        std::memcpy(line + rightAt, source + rightAt, rightBytes);
    }
    return picture;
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
    return {step, m_stitcher->height(), m_stitcher->fixedRows()};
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
