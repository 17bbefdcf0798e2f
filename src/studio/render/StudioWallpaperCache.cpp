#include "studio/render/StudioWallpaperCache.h"

#include <algorithm>
#include <limits>

#include <QImageReader>

#include "studio/render/StudioLookResources.h"

namespace studio::render {

StudioWallpaperCache& StudioWallpaperCache::shared() {
    static StudioWallpaperCache cache;
    return cache;
}

std::optional<QImage> decodeWallpaper(const std::filesystem::path& file, QSizeF cover, int leastPixelSize,
                                      bool* whole) {
    QImageReader reader(QString::fromStdString(file.string()));
    reader.setAutoTransform(true);
    if (!reader.canRead()) return std::nullopt;
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    const int needed = wallpaperDecodeMaxPixelSize(reader.size(), turned ? 6 : 1, cover);
    // An unknown stored size decodes whole.
    const int maxPixelSize = needed > 0 ? std::max(needed, leastPixelSize) : std::numeric_limits<int>::max();
    // The reader scales the stored picture before turning it upright; the longer side is the
    // same either way.
    const QSize stored = reader.size();
    const bool scales = stored.isValid() && std::max(stored.width(), stored.height()) > maxPixelSize;
    if (scales) {
        QSize scaled = stored;
        scaled.scale(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio);
        reader.setScaledSize(scaled.expandedTo(QSize(1, 1)));
    }
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    if (whole) *whole = !scales;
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

namespace {

// Whether a kept picture covers a canvas of `cover` pixels (a pixel short is rounding).
bool covers(const QImage& image, QSizeF cover) {
    return image.width() + 1 >= cover.width() && image.height() + 1 >= cover.height();
}

}  // namespace

std::optional<QImage> StudioWallpaperCache::picture(const std::filesystem::path& file, QSizeF cover) {
    std::uint64_t epoch = 0;
    {
        std::lock_guard lock(m_mutex);
        if (const auto it = m_pictures.find(file);
            it != m_pictures.end() && (it->second.whole || covers(it->second.image, cover))) {
            return it->second.image;
        }
        epoch = m_epoch;
    }
    // Decoded outside the lock: another thread may draw a kept picture meanwhile.
    bool whole = false;
    auto image = decodeWallpaper(file, cover, kMaxPixelSize, &whole);
    if (!image) return std::nullopt;
    std::lock_guard lock(m_mutex);
    ++m_decodes;
    if (epoch != m_epoch) return image;  // the cache was emptied meanwhile
    if (const auto it = m_pictures.find(file); it != m_pictures.end()) {
        // Decoded twice at once, or a larger canvas asked again: the larger picture stays.
        if (it->second.image.width() < image->width()) it->second = {*image, whole};
        return it->second.image;
    }
    m_pictures.emplace(file, Kept{*image, whole});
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
