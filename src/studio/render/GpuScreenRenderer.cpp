#include "studio/render/GpuScreenRenderer.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include <cstdint>

#include "shaders/lanczosColumns.h"
#include "shaders/lanczosRows.h"
#include "shaders/studioMotionBlur.h"

namespace studio::render {

// The three kernels, built once per device and shared by its renderers.
struct GpuScreenKernels {
    std::unique_ptr<platform::GpuKernel> motionBlur;
    std::unique_ptr<platform::GpuKernel> rows;
    std::unique_ptr<platform::GpuKernel> columns;
};

namespace {

constexpr std::uint32_t kGroupSide = 8;  // the kernels' work groups are 8 × 8

struct MotionBlurSizes {
    std::uint32_t count, sourceWidth, sourceHeight, width, height;
};
struct RowSizes {
    std::uint32_t sourceWidth, sourceHeight, width;
};
struct ColumnSizes {
    std::uint32_t width, sourceHeight, height;
};

template <typename T>
std::span<const std::byte> bytesOf(const T& value) {
    return std::as_bytes(std::span<const T>(&value, 1));
}

std::uint32_t groups(int pixels) {
    return (static_cast<std::uint32_t>(pixels) + kGroupSide - 1) / kGroupSide;
}

std::shared_ptr<const GpuScreenKernels> kernelsFor(const std::shared_ptr<platform::GpuComputeDevice>& device) {
    static std::mutex mutex;
    static std::map<const platform::GpuComputeDevice*, std::weak_ptr<const GpuScreenKernels>> built;
    std::lock_guard lock(mutex);
    if (auto kept = built[device.get()].lock()) return kept;
    auto kernels = std::make_shared<GpuScreenKernels>();
    kernels->motionBlur = device->makeKernel(kStudioMotionBlur, 5, sizeof(MotionBlurSizes));
    kernels->rows = device->makeKernel(kLanczosRows, 2, sizeof(RowSizes));
    kernels->columns = device->makeKernel(kLanczosColumns, 2, sizeof(ColumnSizes));
    if (!kernels->motionBlur || !kernels->rows || !kernels->columns) return nullptr;
    built[device.get()] = kernels;
    return kernels;
}

// A picture's rows packed one after another, 4 bytes a pixel.
void copyPacked(const QImage& image, std::byte* into) {
    const std::size_t row = static_cast<std::size_t>(image.width()) * 4;
    if (static_cast<std::size_t>(image.bytesPerLine()) == row) {
        std::memcpy(into, image.constBits(), row * static_cast<std::size_t>(image.height()));
        return;
    }
    for (int y = 0; y < image.height(); ++y) std::memcpy(into + row * static_cast<std::size_t>(y), image.constScanLine(y), row);
}

bool isFinite(const QRectF& rect) {
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
           std::isfinite(rect.height());
}

}  // namespace

GpuScreenRenderer::~GpuScreenRenderer() = default;

bool GpuScreenRenderer::ensure(std::unique_ptr<platform::GpuBuffer>& buffer, platform::GpuBufferKind kind,
                               std::size_t bytes) {
    if (buffer && buffer->size() >= bytes) return true;
    buffer = m_device->makeBuffer(kind, bytes);
    return buffer != nullptr;
}

std::unique_ptr<GpuScreenRenderer> GpuScreenRenderer::make(std::shared_ptr<platform::GpuComputeDevice> device,
                                                           const QImage* backdrop, const QPainterPath& clipPath,
                                                           bool transparentWithoutBackdrop, QSizeF size) {
    if (!device || !std::isfinite(size.width()) || !std::isfinite(size.height()) || size.width() < 1 ||
        size.height() < 1 || size.width() > 16384 || size.height() > 16384) {
        return nullptr;
    }
    std::unique_ptr<GpuScreenRenderer> renderer(new GpuScreenRenderer());
    renderer->m_device = std::move(device);
    renderer->m_kernels = kernelsFor(renderer->m_device);
    renderer->m_commands = renderer->m_device->makeCommands();
    if (!renderer->m_kernels || !renderer->m_commands) return nullptr;
    const QSize pixels(static_cast<int>(size.width()), static_cast<int>(size.height()));
    renderer->m_size = pixels;

    QImage ground(pixels, QImage::Format_ARGB32_Premultiplied);
    QImage mask(pixels, QImage::Format_ARGB32_Premultiplied);
    if (ground.isNull() || mask.isNull()) return nullptr;
    ground.fill(transparentWithoutBackdrop && !backdrop ? Qt::transparent : Qt::black);
    if (backdrop && !backdrop->isNull()) {
        QPainter painter(&ground);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(pixels)), *backdrop);
    }
    mask.fill(Qt::transparent);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path = clipPath;
        path.setFillRule(Qt::WindingFill);
        painter.fillPath(path, Qt::white);
    }

    using platform::GpuBufferKind;
    const std::size_t bytes = static_cast<std::size_t>(pixels.width()) * static_cast<std::size_t>(pixels.height()) * 4;
    GpuScreenRenderer& r = *renderer;
    if (!r.ensure(r.m_backdrop, GpuBufferKind::device, bytes) || !r.ensure(r.m_clip, GpuBufferKind::device, bytes) ||
        !r.ensure(r.m_destination, GpuBufferKind::device, bytes) ||
        !r.ensure(r.m_readback, GpuBufferKind::staging, bytes) ||
        !r.ensure(r.m_rects, GpuBufferKind::staging, kMaximumSamples * 4 * sizeof(float))) {
        return nullptr;
    }
    // Both pictures go up once through the readback buffer, which nothing else uses yet.
    for (auto [picture, target] : {std::pair{&ground, r.m_backdrop.get()}, std::pair{&mask, r.m_clip.get()}}) {
        copyPacked(*picture, r.m_readback->mapped());
        r.m_commands->copy(*r.m_readback, *target, bytes);
        if (!r.m_commands->run()) return nullptr;
    }
    return renderer;
}

void GpuScreenRenderer::releaseFrameBuffers() {
    m_source.reset();
    m_upload.reset();
    m_rows.reset();
    m_reduced.reset();
    m_destination.reset();
    m_readback.reset();
    m_sourceKey = 0;
    m_sourceSize = {};
    m_reducedSize = {};
}

bool GpuScreenRenderer::uploadSource(const QImage& source) {
    const std::size_t bytes =
        static_cast<std::size_t>(source.width()) * static_cast<std::size_t>(source.height()) * 4;
    if (m_sourceKey == source.cacheKey() && m_sourceSize == source.size()) return true;
    m_sourceKey = 0;
    if (!ensure(m_upload, platform::GpuBufferKind::staging, bytes) ||
        !ensure(m_source, platform::GpuBufferKind::device, bytes)) {
        return false;
    }
    copyPacked(source, m_upload->mapped());
    m_commands->copy(*m_upload, *m_source, bytes);
    m_sourceSize = source.size();
    return true;
}

bool GpuScreenRenderer::render(const QImage& source, std::span<const QRectF> rects, QImage& destination) {
    if (rects.empty() || rects.size() > kMaximumSamples) return false;
    for (const QRectF& rect : rects) {
        if (!isFinite(rect) || !(rect.width() > 0) || !(rect.height() > 0)) return false;
    }
    if (source.isNull() || source.format() != QImage::Format_ARGB32_Premultiplied ||
        destination.format() != QImage::Format_ARGB32_Premultiplied) {
        return false;
    }
    if (destination.size() != m_size) return false;
    const std::size_t bytes = static_cast<std::size_t>(m_size.width()) * static_cast<std::size_t>(m_size.height()) * 4;
    if (!ensure(m_destination, platform::GpuBufferKind::device, bytes) ||
        !ensure(m_readback, platform::GpuBufferKind::staging, bytes)) {
        return false;
    }

    double largestWidth = 0;
    double largestHeight = 0;
    for (const QRectF& rect : rects) {
        largestWidth = std::max(largestWidth, rect.width());
        largestHeight = std::max(largestHeight, rect.height());
    }
    const int targetWidth = static_cast<int>(std::min<double>(std::ceil(2 * largestWidth), source.width()));
    const int targetHeight = static_cast<int>(std::min<double>(std::ceil(2 * largestHeight), source.height()));
    const bool reduces = targetWidth < source.width() || targetHeight < source.height();
    const QSize input = reduces ? QSize(targetWidth, targetHeight) : source.size();
    for (const QRectF& rect : rects) {
        if (rect.width() * 4 < input.width() || rect.height() * 4 < input.height()) return false;
    }

    const qint64 key = source.cacheKey();
    if (!uploadSource(source)) return false;
    using platform::GpuBuffer;
    GpuBuffer* picture = m_source.get();
    if (reduces) {
        const auto w = static_cast<std::size_t>(targetWidth);
        const auto h = static_cast<std::size_t>(targetHeight);
        const auto sourceHeight = static_cast<std::size_t>(source.height());
        if (!ensure(m_rows, platform::GpuBufferKind::device, w * sourceHeight * 4 * sizeof(float)) ||
            !ensure(m_reduced, platform::GpuBufferKind::device, w * h * 4)) {
            return false;
        }
        // The same picture reduced to the same size last time is still there.
        if (!(m_sourceKey == key && m_reducedSize == input)) {
            const RowSizes rowSizes{static_cast<std::uint32_t>(source.width()),
                                    static_cast<std::uint32_t>(source.height()), static_cast<std::uint32_t>(w)};
            const std::array<GpuBuffer*, 2> rowBuffers{m_source.get(), m_rows.get()};
            m_commands->dispatch(*m_kernels->rows, rowBuffers, bytesOf(rowSizes), groups(targetWidth),
                                 groups(source.height()));
            const ColumnSizes columnSizes{static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(source.height()),
                                          static_cast<std::uint32_t>(h)};
            const std::array<GpuBuffer*, 2> columnBuffers{m_rows.get(), m_reduced.get()};
            m_commands->dispatch(*m_kernels->columns, columnBuffers, bytesOf(columnSizes), groups(targetWidth),
                                 groups(targetHeight));
        }
        picture = m_reduced.get();
    }

    auto* packed = reinterpret_cast<float*>(m_rects->mapped());
    for (std::size_t i = 0; i < rects.size(); ++i) {
        packed[i * 4 + 0] = static_cast<float>(rects[i].x());
        packed[i * 4 + 1] = static_cast<float>(rects[i].y());
        packed[i * 4 + 2] = static_cast<float>(rects[i].width());
        packed[i * 4 + 3] = static_cast<float>(rects[i].height());
    }
    const MotionBlurSizes sizes{static_cast<std::uint32_t>(rects.size()), static_cast<std::uint32_t>(input.width()),
                                static_cast<std::uint32_t>(input.height()), static_cast<std::uint32_t>(m_size.width()),
                                static_cast<std::uint32_t>(m_size.height())};
    const std::array<GpuBuffer*, 5> buffers{picture, m_backdrop.get(), m_clip.get(), m_destination.get(),
                                            m_rects.get()};
    m_commands->dispatch(*m_kernels->motionBlur, buffers, bytesOf(sizes), groups(m_size.width()),
                         groups(m_size.height()));
    m_commands->copy(*m_destination, *m_readback, bytes);
    if (!m_commands->run()) {
        m_sourceKey = 0;
        m_reducedSize = {};
        return false;
    }
    m_sourceKey = key;
    m_reducedSize = reduces ? input : QSize();
    // Only now, with the device done, does the destination change.
    const std::byte* from = m_readback->mapped();
    const std::size_t row = static_cast<std::size_t>(m_size.width()) * 4;
    for (int y = 0; y < m_size.height(); ++y) {
        std::memcpy(destination.scanLine(y), from + row * static_cast<std::size_t>(y), row);
    }
    return true;
}

}  // namespace studio::render
