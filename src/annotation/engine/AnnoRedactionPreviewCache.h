#pragma once

#include <QImage>
#include <memory>
#include <optional>
#include <string>

#include "annotation/engine/BoundedImageCache.h"
#include "annotation/engine/Box.h"
#include "annotation/engine/ShapeProps.h"

namespace annotation {

// The finished blur and pixelate covers of one canvas view, so that a redraw without a zoom or
// a move costs one lookup per cover. Holds at most 32 covers and 32 MiB. A cover is keyed by
// what decides its pixels: the redaction kind, its density and the integral rectangle it
// covers in view coordinates. A new source image (a different image object) or image frame
// empties the store; while there is no source the store holds no lease and accepts nothing.
// Main thread only; the store under it guards itself.
class AnnoRedactionPreviewCache {
public:
    static constexpr std::int64_t kByteLimit = 33'554'432;
    static constexpr std::int64_t kCountLimit = 32;

    AnnoRedactionPreviewCache();
    ~AnnoRedactionPreviewCache();
    AnnoRedactionPreviewCache(const AnnoRedactionPreviewCache&) = delete;
    AnnoRedactionPreviewCache& operator=(const AnnoRedactionPreviewCache&) = delete;

    // Called on every update of the canvas view.
    void updateSource(const std::optional<QImage>& source, const Box& imageFrame);

    BoundedImageCache& store() const { return *m_cache; }

    // "kind:density:x:y:width:height", each number in its shortest form that reads back to the
    // same double, with a fractional part even when it is zero ("blur:0.55:12.0:8.0:64.0:30.0").
    static std::string key(RedactionKind kind, double density, const Box& integralRect);

private:
    std::shared_ptr<BoundedImageCache> m_cache;
    std::unique_ptr<BoundedImageCache::Lease> m_lease;
    std::optional<QImage> m_source;
    Box m_imageFrame;
};

}  // namespace annotation
