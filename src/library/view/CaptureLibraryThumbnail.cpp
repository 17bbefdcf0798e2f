#include "library/view/CaptureLibraryThumbnail.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include "library/CaptureLibraryThumbnails.h"
#include "ui/SymbolIcons.h"

namespace library {

namespace {

constexpr double kSymbolSize = 22;  // the title-2 text size the symbol sits at

}  // namespace

CaptureLibraryThumbnail::CaptureLibraryThumbnail(CaptureLibraryThumbnails& thumbnails,
                                                 QWidget* parent)
    : QWidget(parent), m_thumbnails(thumbnails) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setFocusPolicy(Qt::NoFocus);
}

CaptureLibraryThumbnail::~CaptureLibraryThumbnail() {
    if (m_request) m_request->cancel();
}

void CaptureLibraryThumbnail::setItem(const CaptureLibraryItem& item) {
    const bool sameKey = m_item && m_item->thumbnailKey == item.thumbnailKey;
    m_item = item;
    if (sameKey) return;

    if (m_request) m_request->cancel();
    if (!m_image.isNull()) {
        m_image = QImage();
        emit imageChanged();
    }
    update();
    QPointer<CaptureLibraryThumbnail> self(this);
    const std::string key = item.thumbnailKey;
    m_request = m_thumbnails.thumbnail(item, [self, key](QImage image) {
        if (!self || !self->m_item || self->m_item->thumbnailKey != key) return;
        self->m_image = std::move(image);
        // Scaled now, while the card may still lie a row outside the view: the frame that
        // scrolls it in only draws it.
        self->scaledImage(self->devicePixelRatioF());
        emit self->imageChanged();
        self->update();
    });
}

const QImage& CaptureLibraryThumbnail::scaledImage(double devicePixelRatio) {
    // Fills the frame with the aspect kept: the overflow is clipped evenly on both sides.
    QSizeF size = m_image.size();
    size.scale(QSizeF(width(), height()), Qt::KeepAspectRatioByExpanding);
    const QSize pixels = (size * devicePixelRatio).toSize();
    if (m_image.isNull() || pixels.isEmpty()) {
        m_scaled = QImage();
        m_scaledFrom = 0;
    } else if (m_scaledFrom != m_image.cacheKey() || m_scaled.size() != pixels) {
        m_scaled = m_image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_scaledFrom = m_image.cacheKey();
    }
    m_scaled.setDevicePixelRatio(devicePixelRatio);
    return m_scaled;
}

void clipToRoundedCorners(QPainter& painter, const QRect& rect, double radius) {
    if (radius <= 0) {
        painter.setClipRect(rect);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath corners;
    corners.addRoundedRect(QRectF(rect), radius, radius);
    painter.setClipPath(corners);
}

void CaptureLibraryThumbnail::setCornerRadius(double radius) {
    if (radius == m_cornerRadius) return;
    m_cornerRadius = radius;
    update();
}

void CaptureLibraryThumbnail::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    clipToRoundedCorners(painter, rect(), m_cornerRadius);
    QColor tint = palette().color(QPalette::WindowText);
    tint.setAlphaF(0.1 * 0.25);
    painter.fillRect(rect(), tint);

    if (!m_image.isNull()) {
        const QImage& scaled = scaledImage(painter.device()->devicePixelRatioF());
        if (scaled.isNull()) return;
        const QSizeF size = QSizeF(scaled.size()) / scaled.devicePixelRatio();
        painter.drawImage(QRectF((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(),
                                 size.height()),
                          scaled);
        return;
    }
    if (!m_item) return;
    QColor symbol = palette().color(QPalette::WindowText);
    symbol.setAlphaF(0.3);
    const QRectF box((width() - kSymbolSize) / 2, (height() - kSymbolSize) / 2, kSymbolSize,
                     kSymbolSize);
    ui::paintSymbol(painter, m_item->isVideo ? "video" : "photo", box, symbol);
}

}  // namespace library
