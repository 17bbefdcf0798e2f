#pragma once

#include <QImage>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "foundation/BackgroundTask.h"
#include "foundation/SerialQueue.h"

#include <atomic>

namespace annotation {

class BoundedImageCache;

// Downscaled, upright previews of wallpaper files for backdrop tiles and look previews, kept in
// the shared preview store (32 MiB, 48 entries) while a preview view leases it. Decodes one
// picture at a time on its own queue and serves every request for the same file, size and
// version that arrives meanwhile from that one decode.
class AnnotationWallpaperPreviewCache {
public:
    using Completion = std::function<void(std::optional<QImage>)>;

    static AnnotationWallpaperPreviewCache& shared();
    explicit AnnotationWallpaperPreviewCache(std::shared_ptr<BoundedImageCache> images);
    ~AnnotationWallpaperPreviewCache();

    // The preview of `file` whose longer side is at most `maxPixelSize` (rounded up). The
    // completion runs once: at once on the caller's thread for a stored preview or a cancelled
    // request, else on the decoding queue. A request cancelled while it waits gets nothing,
    // and the decode still serves the other waiters. Any thread.
    void image(const std::filesystem::path& file, double maxPixelSize,
               foundation::CancellationToken token, Completion completion);

    // The store the previews are kept in. A view leases it while it shows previews; without
    // any lease nothing is kept.
    const std::shared_ptr<BoundedImageCache>& imageCache() const { return m_images; }

    // How many files were decoded so far, and the queue they are decoded on (for tests).
    std::size_t decodeCount() const;
    foundation::SerialQueue& decoderForTesting() { return m_decoder; }
    // Runs on the decoding queue once a decode has looked for live waiters (for tests). Set
    // while the queue is idle.
    void setAfterWaiterCheckForTesting(std::function<void()> hook) {
        m_afterWaiterCheck = std::move(hook);
    }

private:
    struct Waiter {
        foundation::CancellationToken token;
        Completion completion;
    };
    struct Pending {
        std::vector<Waiter> waiters;
    };

    void decode(const std::string& flightKey, const std::string& cacheKey,
                const std::filesystem::path& file, int maxPixelSize, std::uint64_t epoch);

    // The process is ending: nothing more is decoded (the picture readers' own statics go
    // before this cache's).
    void stopForExit();

    std::shared_ptr<BoundedImageCache> m_images;
    std::atomic<bool> m_exiting = false;
    mutable std::mutex m_lock;
    std::map<std::string, Pending> m_inFlight;  // guarded by m_lock, by epoch ":" cache key
    std::size_t m_decodes = 0;                  // guarded by m_lock
    std::function<void()> m_afterWaiterCheck;
    foundation::SerialQueue m_decoder;          // last: stops before the rest goes
};

}  // namespace annotation
