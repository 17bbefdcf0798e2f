#include "studio/render/StudioScreenLayerCache.h"

#include <cstring>

namespace studio::render {

bool StudioScreenLayerCache::lookup(const QImage& source, QImage& destination, const QRectF& rect) {
    if (isEmpty() || source.isNull() || source.cacheKey() != m_source.cacheKey() || rect != *m_rect) return false;
    // QRectF's == is fuzzy; the cache wants the very same rect.
    if (rect.x() != m_rect->x() || rect.y() != m_rect->y() || rect.width() != m_rect->width() ||
        rect.height() != m_rect->height()) {
        return false;
    }
    if (destination.width() != m_width || destination.height() != m_height ||
        destination.format() != QImage::Format_ARGB32_Premultiplied) {
        return false;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(m_width) * 4;
    for (int y = 0; y < m_height; ++y) {
        std::memcpy(destination.scanLine(y), m_pixels.data() + y * rowBytes, rowBytes);
    }
    return true;
}

void StudioScreenLayerCache::store(const QImage& source, const QImage& destination, const QRectF& rect) {
    const std::size_t rowBytes = static_cast<std::size_t>(destination.width()) * 4;
    const std::size_t bytes = rowBytes * static_cast<std::size_t>(destination.height());
    if (bytes > kByteLimit || destination.isNull() || destination.format() != QImage::Format_ARGB32_Premultiplied) {
        clear();
        return;
    }
    m_pixels.resize(bytes);  // same-size frames reuse the block
    for (int y = 0; y < destination.height(); ++y) {
        std::memcpy(m_pixels.data() + y * rowBytes, destination.constScanLine(y), rowBytes);
    }
    m_source = source;
    m_rect = rect;
    m_width = destination.width();
    m_height = destination.height();
}

void StudioScreenLayerCache::clear() {
    m_source = QImage();
    m_rect.reset();
    m_pixels = {};
    m_width = 0;
    m_height = 0;
}

}  // namespace studio::render
