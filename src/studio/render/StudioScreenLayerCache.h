#pragma once

#include <QImage>
#include <QRectF>
#include <cstddef>
#include <optional>
#include <vector>

namespace studio::render {

// One compositor's copy of its last composed backdrop, card shadow and screen pixels, so a
// frame whose source picture (the same QImage object, compared by cacheKey(), never by pixels)
// and screen rect repeat is filled by one copy. At most 64 MiB: larger frames are never kept.
// No lock: one compositor, one frame at a time.
class StudioScreenLayerCache {
public:
    static constexpr std::size_t kByteLimit = 67'108'864;

    // Fills `destination` with the stored pixels when source, rect (exactly) and size match.
    bool lookup(const QImage& source, QImage& destination, const QRectF& rect);
    // Copies the destination's rows (each width × 4 bytes; padding is neither read nor kept).
    void store(const QImage& source, const QImage& destination, const QRectF& rect);
    void clear();
    bool isEmpty() const { return !m_rect.has_value(); }

private:
    QImage m_source;  // held so its cacheKey() can't be reused by another picture
    std::optional<QRectF> m_rect;
    std::vector<unsigned char> m_pixels;
    int m_width = 0;
    int m_height = 0;
};

}  // namespace studio::render
