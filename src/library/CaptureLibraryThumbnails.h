#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include <QImage>
#include <QObject>
#include <QThreadPool>

#include "foundation/BackgroundTask.h"
#include "foundation/Uuid.h"
#include "library/CaptureLibraryItem.h"
#include "library/ThumbnailCache.h"
#include "library/ThumbnailSlots.h"

namespace platform {
class MovieReader;
}

namespace library {

// One thumbnail asked for by a card. Cancelling it (the card scrolled away or changed its
// capture) takes it out of the queue, or stops its decode and drops the result; its
// completion is then never called.
class ThumbnailRequest {
public:
    void cancel();
    bool isCancelled() const { return m_token.isCancelled(); }

private:
    friend class CaptureLibraryThumbnails;
    foundation::CancellationToken m_token;
    std::function<void()> m_cancelWait;  // guarded by m_mutex; set while the request waits
    mutable std::mutex m_mutex;
};

// The Library's thumbnails: made from a capture's file at most four at a time, oldest request
// first, and kept in a memory cache by the item's thumbnailKey (160 pictures, 64 MiB of
// pixels). A cache hit needs no slot and no file. Lives on the main thread; decodes run on a
// pool of its own.
class CaptureLibraryThumbnails : public QObject {
    Q_OBJECT

public:
    static constexpr int kMaxConcurrentLoads = 4;
    static constexpr int kCacheCountLimit = 160;
    static constexpr std::int64_t kCacheCostLimit = 64 * 1024 * 1024;
    static constexpr int kMaxPixelSize = 640;
    // The shape of a Library card's thumbnail, the widest frame a thumbnail fills (the notch's
    // peek is 36 : 22).
    static constexpr QSizeF kCardFrame{196, 110};
    // The longest a still is decoded to on the way to its thumbnail, and the widest shape kept
    // of a panorama (width to height).
    static constexpr int kMaxDecodedPixelSize = 8 * kMaxPixelSize;
    static constexpr double kWidestKeptAspect = 4;

    using CancelCheck = std::function<bool()>;
    // Makes one thumbnail off the main thread; a null image means "no picture".
    using MakeThumbnail = std::function<QImage(const CaptureLibraryItem&, const CancelCheck&)>;

    explicit CaptureLibraryThumbnails(const platform::MovieReader& movies,
                                      QObject* parent = nullptr);
    // For tests: a maker that can be held and counted.
    CaptureLibraryThumbnails(MakeThumbnail make, QObject* parent = nullptr);
    ~CaptureLibraryThumbnails() override;

    // Asks for the item's thumbnail. `done` runs on this object's thread with the picture, or a
    // null image when the file gives none; at once, before this returns, on a cache hit.
    std::shared_ptr<ThumbnailRequest> thumbnail(const CaptureLibraryItem& item,
                                                std::function<void(QImage)> done);

    // A movie's first frame, else stillThumbnail. Null when the file gives no picture or the
    // work was cancelled.
    static QImage makeThumbnail(const CaptureLibraryItem& item, const platform::MovieReader& movies,
                                const CancelCheck& isCancelled);
    // A still (a GIF's first frame), upright, at most kMaxPixelSize on its longest side: the
    // whole picture, or the part a thumbnail's frame can show: of one much taller than wide
    // its top in a card's shape, of another taller than wide its middle square, and of one
    // wider than kWidestKeptAspect its middle of that shape.
    static QImage stillThumbnail(const std::filesystem::path& file);

    const ThumbnailSlots& loadSlots() const { return m_slots; }
    ThumbnailCache& cache() { return m_cache; }

private:
    void granted(const std::shared_ptr<ThumbnailRequest>& request, const CaptureLibraryItem& item,
                 const std::function<void(QImage)>& done);
    void deliver(const std::shared_ptr<ThumbnailRequest>& request, std::function<void(QImage)> done,
                 QImage image);

    MakeThumbnail m_make;
    ThumbnailCache m_cache{kCacheCountLimit, kCacheCostLimit};
    ThumbnailSlots m_slots{kMaxConcurrentLoads};
    // Read by the pool's jobs, which the destructor waits for before it ends.
    foundation::Lifetime m_lifetime;
    QThreadPool m_pool;
};

}  // namespace library
