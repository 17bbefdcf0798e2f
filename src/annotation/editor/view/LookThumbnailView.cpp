#include "annotation/editor/view/LookThumbnailView.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPainter>
#include <QPainterPath>
#include <QThread>
#include <QWidget>

#include "annotation/editor/look/AnnotationWallpaperPreviewCache.h"
#include "annotation/editor/look/BundledWallpapers.h"
#include "ui/DesignTokens.h"

namespace annotation {

namespace {

constexpr double kCustomPicturePixels = 240;

// What to decode for a wallpaper: the built-in one's thumbnail, else the file.
std::filesystem::path previewFile(const std::filesystem::path& url) {
    if (const auto builtIn = BundledWallpapers::wallpaper(url)) {
        if (auto thumb = builtIn->thumbnailURL()) return *thumb;
    }
    return url;
}

}  // namespace

LookBackdropPicture::LookBackdropPicture(QWidget* owner) : QObject(owner), m_owner(owner) {}

LookBackdropPicture::~LookBackdropPicture() {
    m_lifetime.end();
    m_request.cancel();
}

void LookBackdropPicture::setStyle(const AnnotationBackgroundStyle& style) {
    const AnnotationCustomWallpaper* wallpaper = style.wallpaper();
    std::optional<std::filesystem::path> file;
    if (wallpaper) file = previewFile(wallpaper->url);
    if (file == m_file) return;
    m_request.cancel();
    m_request = {};
    m_file = file;
    m_picture.reset();
    m_failed = false;
    if (!file) return;
    const QThread* mainThread = thread();
    const auto take = [this, handle = m_lifetime.handle(), file](std::optional<QImage> image) {
        if (!handle.isAlive() || m_file != file) return;
        m_failed = !image || image->isNull();
        m_picture = std::move(image);
        if (m_owner) m_owner->update();
    };
    AnnotationWallpaperPreviewCache::shared().image(
        *file, kCustomPicturePixels, m_request, [mainThread, take](std::optional<QImage> image) {
            // A stored preview answers at once on this thread; a decode answers from its queue.
            if (QThread::currentThread() == mainThread) {
                take(std::move(image));
                return;
            }
            QMetaObject::invokeMethod(
                qApp, [take, image = std::move(image)] { take(image); }, Qt::QueuedConnection);
        });
}

void paintLookThumbnail(QPainter& painter, const QRectF& rect, double radius,
                        const LookThumbnail& thumbnail, const LookBackdropPicture& backdrop,
                        const QWidget* widget) {
    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(rect, radius, radius);
    painter.setClipPath(clip, Qt::IntersectClip);
    painter.translate(rect.topLeft());
    thumbnail.draw(painter, rect.size(), backdrop.picture(),
                   ui::tokens::controlFill.resolve(widget), backdrop.failed());
    painter.restore();
}

}  // namespace annotation
