#include "studio/render/StudioScreenLayerCache.h"

#include <algorithm>
#include <cstring>

namespace studio::render {

bool StudioScreenLayerCache::Layer::matches(const QImage& picture, const QRectF& at, Drawing by, int w, int h) const {
    // QRectF's == is fuzzy; the cache wants the very same rect.
    return !picture.isNull() && picture.cacheKey() == sourceKey && at.x() == rect.x() && at.y() == rect.y() &&
           at.width() == rect.width() && at.height() == rect.height() && by == drawing && w == width && h == height;
}

bool StudioScreenLayerCache::lookup(const QImage& source, QImage& destination, const QRectF& rect,
                                    Drawing drawing) const {
    std::shared_ptr<const Layer> layer;
    {
        std::lock_guard lock(m_mutex);
        layer = m_layer;
    }
    if (!layer || destination.format() != QImage::Format_ARGB32_Premultiplied ||
        !layer->matches(source, rect, drawing, destination.width(), destination.height())) {
        return false;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(layer->width) * 4;
    for (int y = 0; y < layer->height; ++y) {
        std::memcpy(destination.scanLine(y), layer->pixels.data() + y * rowBytes, rowBytes);
    }
    return true;
}

void StudioScreenLayerCache::store(const QImage& source, const QImage& destination, const QRectF& rect,
                                   Drawing drawing, double keptUntil) {
    const std::size_t rowBytes = static_cast<std::size_t>(destination.width()) * 4;
    const std::size_t bytes = rowBytes * static_cast<std::size_t>(destination.height());
    if (bytes > kByteLimit || destination.isNull() || destination.format() != QImage::Format_ARGB32_Premultiplied) {
        clear();
        return;
    }
    {
        std::shared_ptr<const Layer> replaced;
        std::lock_guard lock(m_mutex);
        if (m_layer && m_layer->matches(source, rect, drawing, destination.width(), destination.height())) {
            m_keptUntil = std::max(m_keptUntil, keptUntil);
            return;
        }
        // One copy at a time: a sibling's layer made meanwhile is not made as well.
        if (m_storing) return;
        m_storing = true;
        replaced = std::move(m_layer);  // its memory goes before the new copy is made
    }
    auto layer = std::make_shared<Layer>();
    layer->pixels.resize(bytes);
    for (int y = 0; y < destination.height(); ++y) {
        std::memcpy(layer->pixels.data() + y * rowBytes, destination.constScanLine(y), rowBytes);
    }
    layer->sourceKey = source.cacheKey();
    layer->rect = rect;
    layer->drawing = drawing;
    layer->width = destination.width();
    layer->height = destination.height();
    std::lock_guard lock(m_mutex);
    m_layer = std::move(layer);
    m_keptUntil = keptUntil;
    m_storing = false;
}

void StudioScreenLayerCache::releaseBefore(double editorTime) {
    std::shared_ptr<const Layer> released;
    std::lock_guard lock(m_mutex);
    if (m_layer && m_keptUntil < editorTime) released = std::move(m_layer);
}

void StudioScreenLayerCache::clear() {
    std::shared_ptr<const Layer> released;
    std::lock_guard lock(m_mutex);
    released = std::move(m_layer);
}

bool StudioScreenLayerCache::isEmpty() const {
    std::lock_guard lock(m_mutex);
    return !m_layer;
}

}  // namespace studio::render
