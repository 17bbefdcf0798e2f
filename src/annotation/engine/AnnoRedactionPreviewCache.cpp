#include "annotation/engine/AnnoRedactionPreviewCache.h"

#include <charconv>

#include "foundation/JsonCoding.h"

namespace annotation {

namespace {

std::string keyNumber(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    if (text.find_first_not_of("-0123456789") == std::string::npos) text += ".0";
    return text;
}

// The same image object: copies that share their pixels have the same cache key.
bool sameImage(const std::optional<QImage>& a, const std::optional<QImage>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || a->cacheKey() == b->cacheKey();
}

}  // namespace

AnnoRedactionPreviewCache::AnnoRedactionPreviewCache()
    : m_cache(std::make_shared<BoundedImageCache>(kByteLimit, kCountLimit)) {}

AnnoRedactionPreviewCache::~AnnoRedactionPreviewCache() {
    m_source.reset();
    m_lease.reset();
    m_cache->removeAll();
}

void AnnoRedactionPreviewCache::updateSource(const std::optional<QImage>& source,
                                             const Box& imageFrame) {
    if (!sameImage(source, m_source) || !(imageFrame == m_imageFrame)) m_cache->removeAll();
    m_source = source;
    m_imageFrame = imageFrame;
    if (source) {
        if (!m_lease) m_lease = std::make_unique<BoundedImageCache::Lease>(m_cache);
        return;
    }
    m_source.reset();
    m_lease.reset();
    m_cache->removeAll();
}

std::string AnnoRedactionPreviewCache::key(RedactionKind kind, double density,
                                           const Box& integralRect) {
    return std::string(foundation::json::enumName(kind)) + ":" + keyNumber(density) + ":" +
           keyNumber(integralRect.x) + ":" + keyNumber(integralRect.y) + ":" +
           keyNumber(integralRect.w) + ":" + keyNumber(integralRect.h);
}

}  // namespace annotation
