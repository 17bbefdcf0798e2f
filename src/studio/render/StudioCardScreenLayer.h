#pragma once

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace studio::render {

// The flat card's screen layer of an export frame, drawn on the CPU without a painter: the
// backdrop, and over it, within the card's antialiased rounded shape, the screen picture scaled
// bilinearly into each of 1 … 3 motion-blur sample rectangles (or, at its own size, copied to
// whole pixels), sample i (from 1) at opacity 1/i, so that they leave their equal-weight average. The same pixels as a smooth drawImage per
// sample through the card's clip, within a level or two per channel: the same sample positions
// and 8-bit weights, rows first. Where the samples cover the card and the picture is opaque the
// backdrop is neither copied nor read: those rows are scaled straight into the frame, with SIMD.
// Made for one canvas and card; keeps its row buffers from frame to frame; one thread at a time.
class StudioCardScreenLayer {
public:
    static constexpr std::size_t kMaximumSamples = 3;

    // `card` and `cornerRadius` in canvas pixels, as roundedRectPath takes them.
    StudioCardScreenLayer(QSize canvas, const QRectF& card, double cornerRadius);

    bool isFor(QSize canvas, const QRectF& card, double cornerRadius) const;

    // The canvas pixels drawn over a kept backdrop (see draw()); beyond them the frame is the
    // backdrop. Empty for a card off the canvas.
    QRect drawnOverKeptBackdrop() const { return m_drawnWhenKept; }

    // Draws the whole frame into `destination` (ARGB32 premultiplied, the canvas's size): the
    // backdrop (ARGB32 premultiplied or RGB32 of the canvas's size; null: opaque black) with
    // `source` (RGB32 or ARGB32 premultiplied, at least 1 × 1) placed at each of `samples`.
    // False, with `destination` untouched, for other formats or sizes, no sample or more than
    // kMaximumSamples, or an empty or not finite sample. `backdropKept`: `destination` already
    // holds this backdrop away from the card (a frame this layer drew into it last, with nothing
    // drawn since beyond the card's shape), so only the card and a few pixels around it are
    // drawn.
    [[nodiscard]] bool draw(const QImage& backdrop, const QImage& source, std::span<const QRectF> samples,
                            QImage& destination, bool backdropKept = false);

    // Where a sample's picture maps along one axis: for each canvas pixel, the first source
    // pixel of its pair and the second one's weight (0 … 255 of 256), as a painter's smooth
    // scale places them. `first` is held to −1 … sourceSize − 1; reads beyond the picture take
    // its edge.
    struct AxisMap {
        std::vector<std::int32_t> first;
        std::vector<std::uint16_t> weight;
    };
    // Canvas pixels [from, to) of a sample starting at `origin` and `length` long, from a
    // source `sourceSize` long.
    static AxisMap axisMap(int from, int to, double origin, double length, int sourceSize);
    // The same for a picture at its own size, whole pixels from `origin` on: no smoothing.
    static AxisMap shiftMap(int from, int to, int origin, int sourceSize);

private:
    struct RowSpan {
        int begin = 0;      // the card's pixels in this row: [begin, end)
        int end = 0;
        int fullBegin = 0;  // those wholly inside the card: [fullBegin, fullEnd)
        int fullEnd = 0;
    };
    struct Placement {
        QRectF rect;
        AxisMap columns;  // over the card's columns, from m_box.left()
        AxisMap rows;     // over the card's rows, from m_box.top()
        std::vector<std::uint16_t> pairWeights;  // per column: 4 × (256 − weight), 4 × weight
        int fullLeft = 0;  // canvas columns the sample covers wholly: [fullLeft, fullRight)
        int fullRight = 0;
    };

    void place(const QImage& source, std::span<const QRectF> samples);
    // The composed pixels [from, to) of a canvas row, every coverage applied, over the backdrop.
    void composeSpan(const QImage& source, const std::uint32_t* backdrop, std::uint32_t* out, int y, int from, int to,
                     std::size_t count) const;
    // The opaque interior [from, to) of a canvas row, every sample covering it; false when
    // the picture is not opaque there (the span is then composed pixel by pixel).
    bool scaleSpan(const QImage& source, std::uint32_t* out, int y, int from, int to, std::size_t count);

    QSize m_canvas;
    QRectF m_card;
    double m_cornerRadius = 0;
    QRect m_box;  // the card's pixels on the canvas
    QRect m_drawnWhenKept;  // m_box and a margin, the part drawn over a kept backdrop
    std::vector<RowSpan> m_rows;           // per row of m_box
    std::vector<std::uint8_t> m_coverage;  // m_box's pixels, 0 … 255
    std::vector<Placement> m_placements;
    std::vector<std::uint32_t> m_between;  // a sample's two source rows mixed
    std::vector<std::uint32_t> m_scaled;   // the second and third samples' rows scaled
};

}  // namespace studio::render
