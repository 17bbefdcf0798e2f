#include "annotation/editor/look/AnnotationWallpaperPreviewCache.h"

#include <cstdlib>
#include <mutex>

#include <QImageReader>
#include <algorithm>
#include <cmath>

#include "annotation/editor/look/BackdropDrawing.h"
#include "annotation/engine/BoundedImageCache.h"

namespace annotation {

namespace {

std::optional<QImage> decodeThumbnail(const std::filesystem::path& file, int maxPixelSize) {
    QImageReader reader(QString::fromStdString(file.string()));
    reader.setAutoTransform(true);
    QSize size = reader.size();
    if (size.isValid() && std::max(size.width(), size.height()) > maxPixelSize) {
        size.scale(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio);
        reader.setScaledSize(size.expandedTo(QSize(1, 1)));
    }
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

namespace {
std::atomic<AnnotationWallpaperPreviewCache*> g_shared = nullptr;
}

AnnotationWallpaperPreviewCache& AnnotationWallpaperPreviewCache::shared() {
    static AnnotationWallpaperPreviewCache cache(BoundedImageCache::wallpaperPreviews());
    g_shared = &cache;
    return cache;
}

void AnnotationWallpaperPreviewCache::stopForExit() {
    m_exiting = true;
    m_decoder.sync([] {});  // the decode under way ends; the queued ones skip their work
}

AnnotationWallpaperPreviewCache::AnnotationWallpaperPreviewCache(
    std::shared_ptr<BoundedImageCache> images)
    : m_images(std::move(images)),
      m_decoder("com.quorvian.kestrelcapture.wallpaper-preview.decoder") {}

AnnotationWallpaperPreviewCache::~AnnotationWallpaperPreviewCache() {
    m_decoder.drain();
    // A decode still under way when the program ended may have registered the exit handler
    // only now, to run after this: it then finds no cache to stop.
    AnnotationWallpaperPreviewCache* self = this;
    g_shared.compare_exchange_strong(self, nullptr);
}

std::size_t AnnotationWallpaperPreviewCache::decodeCount() const {
    std::lock_guard guard(m_lock);
    return m_decodes;
}

void AnnotationWallpaperPreviewCache::image(const std::filesystem::path& file, double maxPixelSize,
                                            foundation::CancellationToken token,
                                            Completion completion) {
    if (token.isCancelled()) {
        completion(std::nullopt);
        return;
    }
    const std::uint64_t epoch = m_images->epoch();
    const std::string cacheKey = wallpaperCacheKey(file, maxPixelSize);
    if (auto hit = m_images->image(cacheKey)) {
        completion(std::move(hit));
        return;
    }
    const std::string flightKey = std::to_string(epoch) + ":" + cacheKey;
    {
        std::lock_guard guard(m_lock);
        auto [it, fresh] = m_inFlight.try_emplace(flightKey);
        it->second.waiters.push_back({std::move(token), std::move(completion)});
        if (!fresh) return;
    }
    const int size = std::max(1, int(std::ceil(maxPixelSize)));
    m_decoder.async([this, flightKey, cacheKey, file, size, epoch] {
        decode(flightKey, cacheKey, file, size, epoch);
    });
}

void AnnotationWallpaperPreviewCache::decode(const std::string& flightKey,
                                             const std::string& cacheKey,
                                             const std::filesystem::path& file, int maxPixelSize,
                                             std::uint64_t epoch) {
    std::optional<QImage> image;
    bool wanted = false;
    std::vector<Waiter> waiters;
    {
        std::lock_guard guard(m_lock);
        if (auto it = m_inFlight.find(flightKey); it != m_inFlight.end()) {
            wanted = std::ranges::any_of(it->second.waiters,
                                         [](const Waiter& w) { return !w.token.isCancelled(); });
            // Nobody waits any more: the request is over now, so one arriving after this check
            // starts a decode of its own instead of joining one that reads nothing.
            if (!wanted) {
                waiters = std::move(it->second.waiters);
                m_inFlight.erase(it);
            }
        }
    }
    if (auto hook = m_afterWaiterCheck) hook();
    // A purge since the request, or nobody waiting any more, makes the work pointless: nothing
    // is read (also not while the program ends, when the picture readers may be gone).
    if (wanted && !m_exiting && m_images->epoch() == epoch) {
        image = decodeThumbnail(file, maxPixelSize);
        if (this == g_shared) {
            // The picture readers were made by the first decode, so their statics go at exit
            // before this cache does: the queue must be idle by then. A handler registered
            // now runs before they go.
            static std::once_flag registered;
            std::call_once(registered, [] {
                std::atexit([] {
                    if (AnnotationWallpaperPreviewCache* cache = g_shared.load()) cache->stopForExit();
                });
            });
        }
        std::lock_guard guard(m_lock);
        ++m_decodes;
    }
    if (wanted) {
        std::lock_guard guard(m_lock);
        if (auto it = m_inFlight.find(flightKey); it != m_inFlight.end()) {
            waiters = std::move(it->second.waiters);
            m_inFlight.erase(it);
        }
    }
    bool stored = false;
    for (Waiter& waiter : waiters) {
        if (waiter.token.isCancelled()) {
            waiter.completion(std::nullopt);
            continue;
        }
        if (image && !stored) {
            m_images->insert(*image, cacheKey,
                             std::int64_t(image->bytesPerLine()) * image->height(), epoch);
            stored = true;
        }
        waiter.completion(image);
    }
}

}  // namespace annotation
