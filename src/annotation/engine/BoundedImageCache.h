#pragma once

#include <QImage>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace annotation {

// Images under text keys within a byte limit and a count limit, least recently used first out.
// It holds images only while someone holds a lease on it: when the last lease goes, it empties
// itself. `epoch` grows at every emptying, so work begun before one (read the epoch, make the
// image, insert with that epoch) is recognised and not stored. Shared between threads by
// `std::shared_ptr`; every member takes the store's own lock.
class BoundedImageCache {
public:
    // Counts one more lease holder for as long as it lives.
    class Lease {
    public:
        explicit Lease(std::shared_ptr<BoundedImageCache> cache);
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        const std::shared_ptr<BoundedImageCache>& cache() const { return m_cache; }

    private:
        std::shared_ptr<BoundedImageCache> m_cache;
    };

    BoundedImageCache(std::int64_t byteLimit, std::int64_t countLimit);

    // The process's shared instances, made on first use: full-size wallpapers of the look
    // renderer (64 MiB, 4 entries) and wallpaper previews (32 MiB, 48 entries). Each canvas
    // makes its own redaction preview store (32 MiB, 32 entries, AnnoRedactionPreviewCache).
    static const std::shared_ptr<BoundedImageCache>& wallpaperImages();
    static const std::shared_ptr<BoundedImageCache>& wallpaperPreviews();

    // Clears every entry and starts a new epoch.
    void removeAll();
    // The stored image, renewing its access stamp; nothing on a miss.
    std::optional<QImage> image(const std::string& key);
    // Stores the image unless no lease is held, the store was emptied since `epoch` was read,
    // the cost alone exceeds the byte limit or the count limit isn't positive. Replaces an
    // entry of the same key, then drops the least recently used entries until the new one fits.
    void insert(const QImage& image, const std::string& key, std::int64_t cost,
                std::uint64_t epoch);

    std::uint64_t epoch() const;
    std::int64_t bytes() const;
    std::int64_t users() const;
    std::size_t count() const;

private:
    struct Entry {
        QImage image;
        std::int64_t cost = 0;
        std::uint64_t access = 0;
    };

    void removeAllLocked();

    mutable std::mutex m_lock;
    // Guarded by m_lock.
    const std::int64_t m_byteLimit;
    const std::int64_t m_countLimit;
    std::unordered_map<std::string, Entry> m_entries;
    std::int64_t m_bytes = 0;
    std::int64_t m_users = 0;
    std::uint64_t m_epoch = 0;
    std::uint64_t m_access = 0;
};

}  // namespace annotation
