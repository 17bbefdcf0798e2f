#pragma once

#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include <QImage>

namespace library {

// Decoded thumbnails by key, within a count limit and a total cost limit (bytes of pixels);
// the least recently used entries go first. A miss only means the picture is made again.
// Callable from any thread.
class ThumbnailCache {
public:
    ThumbnailCache(int countLimit, std::int64_t costLimit)
        : m_countLimit(countLimit), m_costLimit(costLimit) {}

    std::optional<QImage> image(const std::string& key);
    // Replaces an entry of the same key, then evicts until both limits hold. An image that
    // alone costs more than the limit isn't kept.
    void insert(const std::string& key, const QImage& image);

    static std::int64_t cost(const QImage& image) {
        return static_cast<std::int64_t>(image.bytesPerLine()) * image.height();
    }
    int count() const;
    std::int64_t totalCost() const;

private:
    struct Entry {
        QImage image;
        std::int64_t cost = 0;
        std::list<std::string>::iterator use;
    };
    void removeLocked(std::unordered_map<std::string, Entry>::iterator entry);

    const int m_countLimit;
    const std::int64_t m_costLimit;
    mutable std::mutex m_mutex;
    std::unordered_map<std::string, Entry> m_entries;  // guarded by m_mutex
    std::list<std::string> m_uses;                     // guarded by m_mutex; most recent first
    std::int64_t m_totalCost = 0;                      // guarded by m_mutex
};

}  // namespace library
