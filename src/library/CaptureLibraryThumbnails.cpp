#include "library/CaptureLibraryThumbnails.h"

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
    // Stills and GIFs (their first frame), decoded straight to the thumbnail's size.
    return downsampledImage(item.fileURL, kMaxPixelSize);
}

}  // namespace library
