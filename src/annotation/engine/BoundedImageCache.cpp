#include "annotation/engine/BoundedImageCache.h"

namespace annotation {

BoundedImageCache::Lease::Lease(std::shared_ptr<BoundedImageCache> cache)
    : m_cache(std::move(cache)) {
    std::lock_guard lock(m_cache->m_lock);
    ++m_cache->m_users;
}

BoundedImageCache::Lease::~Lease() {
    std::lock_guard lock(m_cache->m_lock);
    --m_cache->m_users;
    if (m_cache->m_users == 0) m_cache->removeAllLocked();
}

BoundedImageCache::BoundedImageCache(std::int64_t byteLimit, std::int64_t countLimit)
    : m_byteLimit(byteLimit), m_countLimit(countLimit) {}

const std::shared_ptr<BoundedImageCache>& BoundedImageCache::wallpaperImages() {
    static const auto cache = std::make_shared<BoundedImageCache>(64LL << 20, 4);
    return cache;
}

const std::shared_ptr<BoundedImageCache>& BoundedImageCache::wallpaperPreviews() {
    static const auto cache = std::make_shared<BoundedImageCache>(32LL << 20, 48);
    return cache;
}

void BoundedImageCache::removeAll() {
    std::lock_guard lock(m_lock);
    removeAllLocked();
}

void BoundedImageCache::removeAllLocked() {
    m_entries.clear();
    m_bytes = 0;
    ++m_epoch;
}

std::optional<QImage> BoundedImageCache::image(const std::string& key) {
    std::lock_guard lock(m_lock);
    const auto it = m_entries.find(key);
    if (it == m_entries.end()) return std::nullopt;
    it->second.access = ++m_access;
    return it->second.image;
}

void BoundedImageCache::insert(const QImage& image, const std::string& key, std::int64_t cost,
                               std::uint64_t epoch) {
    std::lock_guard lock(m_lock);
    if (m_users <= 0 || epoch != m_epoch || cost > m_byteLimit || m_countLimit <= 0) return;
    if (const auto same = m_entries.find(key); same != m_entries.end()) {
        m_bytes -= same->second.cost;
        m_entries.erase(same);
    }
    while (!m_entries.empty() && (m_bytes + cost > m_byteLimit ||
                                  static_cast<std::int64_t>(m_entries.size()) >= m_countLimit)) {
        auto oldest = m_entries.begin();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->second.access < oldest->second.access) oldest = it;
        }
        m_bytes -= oldest->second.cost;
        m_entries.erase(oldest);
    }
    m_entries[key] = Entry{image, cost, ++m_access};
    m_bytes += cost;
}

std::uint64_t BoundedImageCache::epoch() const {
    std::lock_guard lock(m_lock);
    return m_epoch;
}

std::int64_t BoundedImageCache::bytes() const {
    std::lock_guard lock(m_lock);
    return m_bytes;
}

std::int64_t BoundedImageCache::users() const {
    std::lock_guard lock(m_lock);
    return m_users;
}

std::size_t BoundedImageCache::count() const {
    std::lock_guard lock(m_lock);
    return m_entries.size();
}

}  // namespace annotation
