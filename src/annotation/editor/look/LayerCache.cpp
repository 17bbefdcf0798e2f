#include "annotation/editor/look/LayerCache.h"

namespace annotation::AnnotationBackgroundRenderer {

std::optional<QImage> LayerCache::image(const std::string& key) const {
    std::lock_guard guard(m_lock);
    const auto it = m_images.find(key);
    if (it == m_images.end()) return std::nullopt;
    return it->second;
}

void LayerCache::store(const std::string& key, const QImage& image) {
    std::lock_guard guard(m_lock);
    m_images[key] = image;
}

std::vector<std::string> LayerCache::keys() const {
    std::lock_guard guard(m_lock);
    std::vector<std::string> keys;
    for (const auto& [key, image] : m_images) keys.push_back(key);
    return keys;
}

}  // namespace annotation::AnnotationBackgroundRenderer
