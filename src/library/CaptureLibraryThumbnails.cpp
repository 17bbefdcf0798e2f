#include "library/CaptureLibraryThumbnails.h"

#include <algorithm>
#include <cmath>

#include "library/HistoryFiles.h"
#include "platform/MovieReader.h"
#include "platform/QtMainThreadPoster.h"

namespace library {

void ThumbnailRequest::cancel() {
    std::function<void()> cancelWait;
    {
        std::lock_guard lock(m_mutex);
        if (m_token.isCancelled()) return;
        m_token.cancel();
        cancelWait = std::move(m_cancelWait);
    }
    if (cancelWait) cancelWait();
}

CaptureLibraryThumbnails::CaptureLibraryThumbnails(const platform::MovieReader& movies,
                                                   QObject* parent)
    : CaptureLibraryThumbnails(
          [&movies](const CaptureLibraryItem& item, const CancelCheck& isCancelled) {
              return makeThumbnail(item, movies, isCancelled);
          },
          parent) {}

CaptureLibraryThumbnails::CaptureLibraryThumbnails(MakeThumbnail make, QObject* parent)
    : QObject(parent), m_make(std::move(make)) {
    // The slots admit four; the pool only needs to hold them.
    m_pool.setMaxThreadCount(kMaxConcurrentLoads);
}

CaptureLibraryThumbnails::~CaptureLibraryThumbnails() { m_pool.waitForDone(); }

std::shared_ptr<ThumbnailRequest> CaptureLibraryThumbnails::thumbnail(
    const CaptureLibraryItem& item, std::function<void(QImage)> done) {
    auto request = std::make_shared<ThumbnailRequest>();
    if (auto cached = m_cache.image(item.thumbnailKey)) {
        done(*cached);
        return request;
    }
    // The resume may run here (a free slot), or later on the thread that frees a slot.
    auto resume = [this, request, item, done](bool isGranted) {
        if (isGranted) granted(request, item, done);
    };
    if (const auto waiter = m_slots.acquire(std::move(resume))) {
        // Should the slot come in between, this hook is stale and cancels nothing: the
        // granted request then finds itself cancelled and gives the slot back.
        std::lock_guard lock(request->m_mutex);
        request->m_cancelWait = [this, id = *waiter] { m_slots.cancelWaiter(id); };
    }
    return request;
}

void CaptureLibraryThumbnails::granted(const std::shared_ptr<ThumbnailRequest>& request,
                                       const CaptureLibraryItem& item,
                                       const std::function<void(QImage)>& done) {
    {
        std::lock_guard lock(request->m_mutex);
        request->m_cancelWait = nullptr;
    }
    if (request->isCancelled()) {
        m_slots.release();
        return;
    }
    // Another request may have filled the key while this one waited.
    if (auto cached = m_cache.image(item.thumbnailKey)) {
        m_slots.release();
        deliver(request, done, *cached);
        return;
    }
    m_pool.start([this, request, item, done] {
        QImage image = m_make(item, [&request] { return request->isCancelled(); });
        if (!request->isCancelled() && !image.isNull()) m_cache.insert(item.thumbnailKey, image);
        m_slots.release();
        if (!request->isCancelled()) deliver(request, done, std::move(image));
    });
}

void CaptureLibraryThumbnails::deliver(const std::shared_ptr<ThumbnailRequest>& request,
                                       std::function<void(QImage)> done, QImage image) {
    foundation::deliverOnMain(platform::mainThreadPoster(), m_lifetime.handle(), request->m_token,
                              std::move(done), std::move(image));
}

QImage CaptureLibraryThumbnails::makeThumbnail(const CaptureLibraryItem& item,
                                               const platform::MovieReader& movies,
                                               const CancelCheck& isCancelled) {
    if (isCancelled && isCancelled()) return {};
    if (item.isVideo && item.pathExtension() != "gif") {
        auto frame = movies.firstFrame(item.fileURL, kMaxPixelSize, isCancelled);
        return frame ? std::move(*frame) : QImage();
    }
    return stillThumbnail(item.fileURL);
}

QImage CaptureLibraryThumbnails::stillThumbnail(const fs::path& file) {
    // Every frame a thumbnail fills is landscape (196 : 110 on a card, 36 : 22 in the notch's
    // peek) and shows the picture's middle, the overflow clipped. Of a picture much taller than
    // wide (a long scrolling capture) the middle tells no more than any other part: the
    // thumbnail is its top in a card's shape, as the screen showed it first, decoded alone. Of
    // another picture taller than wide only its middle square can show, and of a panorama its
    // middle 4 : 1 is plenty: the thumbnail is that part at kMaxPixelSize, not the whole
    // picture shrunk to a sliver the card then blows up to a blur. The decode for those is
    // bounded by kMaxDecodedPixelSize; a picture longer than that gives a smaller part.
    const auto size = uprightImagePixelSize(file);
    if (!size || size->width < 1 || size->height < 1) return downsampledImage(file, kMaxPixelSize);
    if (isMuchTallerThanWide(size->width, size->height)) return thumbnailForFrame(file, kCardFrame, kMaxPixelSize);
    const double kept = std::min({size->width, size->height * kWidestKeptAspect});
    const QSizeF keptSize(kept, std::min(size->height, kept));
    const double longest = std::max(size->width, size->height);
    if (std::max(keptSize.width(), keptSize.height()) >= longest) return downsampledImage(file, kMaxPixelSize);

    const double scale = std::min(1.0, kMaxPixelSize / std::max(keptSize.width(), keptSize.height()));
    const QImage decoded = downsampledImage(file, std::min(longest * scale, double(kMaxDecodedPixelSize)));
    if (decoded.isNull()) return {};
    const double shrunk = double(std::max(decoded.width(), decoded.height())) / longest;
    const QSize part(std::clamp(int(std::lround(keptSize.width() * shrunk)), 1, decoded.width()),
                     std::clamp(int(std::lround(keptSize.height() * shrunk)), 1, decoded.height()));
    return decoded.copy(QRect(QPoint((decoded.width() - part.width()) / 2, (decoded.height() - part.height()) / 2),
                              part));
}

}  // namespace library
