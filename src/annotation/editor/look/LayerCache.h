#pragma once

#include <QImage>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace annotation::AnnotationBackgroundRenderer {

// The finished flat layers of one render job (the backdrop, the flat card of a tilted look),
// so a job of many frames draws each once per canvas size. Keys hold neither the look nor the
// picture: one cache serves one picture under one look. Shared by the job's concurrent renders;
// the lock is held only around the map, never while drawing (two misses both draw, the later
// store wins). No eviction: entries live as long as the cache.
class LayerCache {
public:
    std::optional<QImage> image(const std::string& key) const;
    void store(const std::string& key, const QImage& image);
    std::vector<std::string> keys() const;

private:
    mutable std::mutex m_lock;
    std::map<std::string, QImage> m_images;  // guarded by m_lock
};

}  // namespace annotation::AnnotationBackgroundRenderer
