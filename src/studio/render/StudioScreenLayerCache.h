#pragma once

#include <QImage>
#include <QRectF>
#include <cstddef>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

namespace studio::render {

// What besides the source picture and rect a screen layer was drawn from.
struct StudioScreenLayerDrawing {
    qint64 backdrop = 0;  // the backdrop's cacheKey(); 0 for none
    bool onGpu = false;
    bool operator==(const StudioScreenLayerDrawing&) const = default;
};

// The last composed backdrop, card shadow and screen pixels of an export, shared by the
// compositors drawing its frames side by side, so a frame whose source picture (the same
// QImage object, compared by cacheKey(), never by pixels), screen rect, backdrop (by
// cacheKey()) and drawing path repeat is filled by one copy. One layer for all of them: a
// still stretch needs no more, and the memory stays at one frame. At most 64 MiB: larger
// frames are never kept. Safe to use from several threads.
class StudioScreenLayerCache {
public:
    static constexpr std::size_t kByteLimit = 67'108'864;

    using Drawing = StudioScreenLayerDrawing;

    // Fills `destination` with the stored pixels when source, rect (exactly), drawing and size match.
    bool lookup(const QImage& source, QImage& destination, const QRectF& rect, Drawing drawing = {}) const;
    // Copies the destination's rows (each width × 4 bytes; padding is neither read nor kept),
    // to be kept until the frame at `keptUntil` (editor seconds) has been drawn. Storing what is
    // already kept only keeps it longer.
    void store(const QImage& source, const QImage& destination, const QRectF& rect, Drawing drawing = {},
               double keptUntil = std::numeric_limits<double>::infinity());
    // Lets go of a layer kept for frames before `editorTime` only.
    void releaseBefore(double editorTime);
    void clear();
    bool isEmpty() const;

private:
    struct Layer {
        // The source's cacheKey(), not the picture: holding it would keep the decoder from
        // writing its next picture there. A picture written again has a new key (its write
        // detaches it), and a freed one's key is never handed out again.
        qint64 sourceKey = 0;
        QRectF rect;
        Drawing drawing;
        std::vector<unsigned char> pixels;
        int width = 0;
        int height = 0;
        bool matches(const QImage& picture, const QRectF& at, Drawing by, int w, int h) const;
    };

    mutable std::mutex m_mutex;
    // Guarded by m_mutex; a layer is never changed once made, so a reader copies it unlocked.
    std::shared_ptr<const Layer> m_layer;
    double m_keptUntil = 0;
    bool m_storing = false;  // a layer is being copied outside the lock
};

}  // namespace studio::render
