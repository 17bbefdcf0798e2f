#pragma once

#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QSize>
#include <memory>
#include <span>

#include "platform/GpuCompute.h"

namespace studio::render {

struct GpuScreenKernels;

// The screen layer of an export frame on a compute device: the graded screen picture placed at
// 1 … 24 motion-blur sample rectangles and averaged, within the card's shape, over a backdrop
// made once. A source much larger than the largest sample is first reduced (Lanczos, a = 3) to
// twice its size. `render` reports failure instead of drawing, so the caller draws the layer on
// the CPU instead. One frame at a time; renderers on one device may run on different threads.
class GpuScreenRenderer {
public:
    // The renderer for output frames of `size` (finite, at least 1 × 1): the backdrop drawn into
    // (0, 0, size) when given, else opaque black, or fully transparent with
    // `transparentWithoutBackdrop`; `clipPath` (output pixels, non-zero winding) is the card.
    // None when the device is null or a kernel, a buffer or the upload fails.
    [[nodiscard]] static std::unique_ptr<GpuScreenRenderer> make(std::shared_ptr<platform::GpuComputeDevice> device,
                                                                 const QImage* backdrop, const QPainterPath& clipPath,
                                                                 bool transparentWithoutBackdrop, QSizeF size);
    ~GpuScreenRenderer();
    GpuScreenRenderer(const GpuScreenRenderer&) = delete;
    GpuScreenRenderer& operator=(const GpuScreenRenderer&) = delete;

    // Draws `source` (premultiplied ARGB32) at every rectangle of `rects` (output pixels) over the
    // backdrop into `destination` (premultiplied ARGB32 of the renderer's size). False, with
    // `destination` untouched, for 0 or more than 24 rectangles, an empty or non-finite one, the
    // wrong formats or size, a sample smaller than a quarter of the picture it is drawn from, or
    // any failure of the device.
    [[nodiscard]] bool render(const QImage& source, std::span<const QRectF> rects, QImage& destination);

    // Lets go of what only drawing frames needs (the picture, its reduced copy, the frame and
    // their transfer buffers) while the renderer waits for its look to come back; the next
    // render makes them again. The backdrop and the card's mask stay.
    void releaseFrameBuffers();

    QSize size() const { return m_size; }
    // The size of the reduced copy of the last source drawn from; empty when it was used as is.
    QSize reducedSize() const { return m_reducedSize; }

    static constexpr std::size_t kMaximumSamples = 24;

private:
    GpuScreenRenderer() = default;
    bool uploadSource(const QImage& source);
    bool ensure(std::unique_ptr<platform::GpuBuffer>& buffer, platform::GpuBufferKind kind, std::size_t bytes);

    std::shared_ptr<platform::GpuComputeDevice> m_device;
    std::shared_ptr<const GpuScreenKernels> m_kernels;
    std::unique_ptr<platform::GpuCommands> m_commands;
    QSize m_size;
    std::unique_ptr<platform::GpuBuffer> m_backdrop;
    std::unique_ptr<platform::GpuBuffer> m_clip;
    std::unique_ptr<platform::GpuBuffer> m_destination;
    std::unique_ptr<platform::GpuBuffer> m_readback;
    std::unique_ptr<platform::GpuBuffer> m_rects;
    std::unique_ptr<platform::GpuBuffer> m_source;
    std::unique_ptr<platform::GpuBuffer> m_upload;
    std::unique_ptr<platform::GpuBuffer> m_rows;  // the reduction's row pass
    std::unique_ptr<platform::GpuBuffer> m_reduced;
    QSize m_sourceSize;
    qint64 m_sourceKey = 0;  // the picture in m_source; 0 when none
    QSize m_reducedSize;
};

}  // namespace studio::render
