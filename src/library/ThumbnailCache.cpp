#include "library/ThumbnailCache.h"

namespace library {

std::optional<QImage> ThumbnailCache::image(const std::string& key) {
    std::lock_guard lock(m_mutex);
    const auto found = m_entries.find(key);
    if (found == m_entries.end()) return std::nullopt;
    m_uses.splice(m_uses.begin(), m_uses, found->second.use);
    return found->second.image;
}

void ThumbnailCache::insert(const std::string& key, const QImage& image) {
    const std::int64_t imageCost = cost(image);
    std::lock_guard lock(m_mutex);
    if (const auto found = m_entries.find(key); found != m_entries.end()) removeLocked(found);
    if (imageCost > m_costLimit || m_countLimit <= 0) return;
    m_uses.push_front(key);
    m_entries.emplace(key, Entry{image, imageCost, m_uses.begin()});
    m_totalCost += imageCost;
    while (static_cast<int>(m_entries.size()) > m_countLimit || m_totalCost > m_costLimit) {
        removeLocked(m_entries.find(m_uses.back()));
    }
}

void ThumbnailCache::removeLocked(std::unordered_map<std::string, Entry>::iterator entry) {
    m_totalCost -= entry->second.cost;
    m_uses.erase(entry->second.use);
    m_entries.erase(entry);
}

int ThumbnailCache::count() const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_entries.size());
}

std::int64_t ThumbnailCache::totalCost() const {
    std::lock_guard lock(m_mutex);
    return m_totalCost;
}

}  // namespace library
