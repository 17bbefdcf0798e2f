#pragma once

#include <QImage>
#include <QSizeF>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>

namespace studio::render {

// The decoded wallpaper pictures of the Studio, one cache for the whole process, shared by the
// preview, the inspector and the export: each file decoded upright, large enough to cover the
// canvas it is drawn on and never larger than the file, and at least 2880 pixels on its longer
// side when the file has them, so one decode serves the preview at every window size; a larger
// canvas (a 4K or 5K export) decodes the file again at its own size. At most four are kept,
// the first loaded leaving first (a hit does not move a picture up). A file that can't be read
// is not remembered, so it is tried again at the next drawing. The pictures are let go when the
// last lease on the cache ends (a Studio window and an export each hold one), so an idle
// program keeps none. Thread-safe: exports draw on their own threads.
class StudioWallpaperCache {
public:
    static constexpr int kMaxPixelSize = 2880;
    static constexpr std::size_t kCapacity = 4;

    // One holder of the pictures for as long as it lives.
    class Lease {
    public:
        explicit Lease(StudioWallpaperCache& cache = StudioWallpaperCache::shared());
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

    private:
        StudioWallpaperCache& m_cache;
    };

    static StudioWallpaperCache& shared();

    // The picture of `file` for a canvas of `cover` pixels, decoded now when the kept one is
    // missing or smaller than the canvas needs; none when it can't be read.
    std::optional<QImage> picture(const std::filesystem::path& file, QSizeF cover = {});
    bool contains(const std::filesystem::path& file) const;
    std::size_t size() const;
    // How many pictures were decoded so far (for tests).
    int decodeCount() const;

private:
    mutable std::mutex m_mutex;
    struct Kept {
        QImage image;
        bool whole = false;  // decoded at the file's own size: no canvas needs more
    };
    std::map<std::filesystem::path, Kept> m_pictures;  // guarded by m_mutex
    std::deque<std::filesystem::path> m_order;           // guarded by m_mutex, oldest first
    int m_decodes = 0;                                   // guarded by m_mutex
    int m_leases = 0;                                    // guarded by m_mutex
    // Guarded by m_mutex; one more at every emptying, so a picture decoded across one is not
    // kept.
    std::uint64_t m_epoch = 0;
};

// `file` decoded upright for a canvas of `cover` pixels: enough to cover it, at least
// `leastPixelSize` on its longer side, never larger than the file; none when unreadable.
// `whole`, when given, tells whether the picture kept the file's own size.
std::optional<QImage> decodeWallpaper(const std::filesystem::path& file, QSizeF cover, int leastPixelSize,
                                      bool* whole = nullptr);

}  // namespace studio::render
