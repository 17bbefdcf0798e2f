#include "studio/render/StudioWallpaperCache.h"

#include <QImageReader>

namespace studio::render {

StudioWallpaperCache& StudioWallpaperCache::shared() {
    static StudioWallpaperCache cache;
    return cache;
}

std::optional<QImage> decodeWallpaper(const std::filesystem::path& file, int maxPixelSize) {
    QImageReader reader(QString::fromStdString(file.string()));
    reader.setAutoTransform(true);
    if (!reader.canRead()) return std::nullopt;
    // The reader scales the stored picture before turning it upright; the longer side is the
    // same either way.
    const QSize stored = reader.size();
    if (stored.isValid() && std::max(stored.width(), stored.height()) > maxPixelSize) {
        QSize scaled = stored;
        scaled.scale(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio);
        reader.setScaledSize(scaled.expandedTo(QSize(1, 1)));
    }
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

StudioWallpaperCache::Lease::Lease(StudioWallpaperCache& cache) : m_cache(cache) {
    std::lock_guard lock(m_cache.m_mutex);
    ++m_cache.m_leases;
}

StudioWallpaperCache::Lease::~Lease() {
    std::lock_guard lock(m_cache.m_mutex);
    if (--m_cache.m_leases > 0) return;
    m_cache.m_pictures.clear();
    m_cache.m_order.clear();
    ++m_cache.m_epoch;
}

std::optional<QImage> StudioWallpaperCache::picture(const std::filesystem::path& file) {
    std::uint64_t epoch = 0;
    {
        std::lock_guard lock(m_mutex);
        if (const auto it = m_pictures.find(file); it != m_pictures.end()) return it->second;
        epoch = m_epoch;
    }
    // Decoded outside the lock: another thread may draw a kept picture meanwhile.
    auto image = decodeWallpaper(file, kMaxPixelSize);
    if (!image) return std::nullopt;
    std::lock_guard lock(m_mutex);
    ++m_decodes;
    if (epoch != m_epoch) return image;  // the cache was emptied meanwhile
    if (const auto it = m_pictures.find(file); it != m_pictures.end()) return it->second;  // decoded twice at once
    m_pictures.emplace(file, *image);
    m_order.push_back(file);
    while (m_order.size() > kCapacity) {
        m_pictures.erase(m_order.front());
        m_order.pop_front();
    }
    return image;
}

bool StudioWallpaperCache::contains(const std::filesystem::path& file) const {
    std::lock_guard lock(m_mutex);
    return m_pictures.contains(file);
}

std::size_t StudioWallpaperCache::size() const {
    std::lock_guard lock(m_mutex);
    return m_pictures.size();
}

int StudioWallpaperCache::decodeCount() const {
    std::lock_guard lock(m_mutex);
    return m_decodes;
}

}  // namespace studio::render
