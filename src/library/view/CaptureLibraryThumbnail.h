#pragma once

#include <memory>
#include <optional>

#include <QImage>
#include <QPainter>
#include <QWidget>

#include "library/CaptureLibraryItem.h"

namespace library {

class CaptureLibraryThumbnails;
class ThumbnailRequest;

// The picture on a Library card: a faint tint with a "photo" or "video" symbol until the
// capture's thumbnail is ready, then the thumbnail scaled to fill, centred and clipped. Asks
// the thumbnail service again whenever the item's thumbnailKey changes; a card that goes away
// or changes its item cancels what it asked for.
class CaptureLibraryThumbnail : public QWidget {
    Q_OBJECT

public:
    CaptureLibraryThumbnail(CaptureLibraryThumbnails& thumbnails, QWidget* parent = nullptr);
    ~CaptureLibraryThumbnail() override;

    void setItem(const CaptureLibraryItem& item);
    const std::optional<CaptureLibraryItem>& item() const { return m_item; }
    // Null while the placeholder shows.
    const QImage& image() const { return m_image; }
    // The picture is cut to a rounded rectangle of this radius (0: square corners).
    void setCornerRadius(double radius);

signals:
    void imageChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // m_image scaled to cover this view at the ratio, made again only when either changes.
    const QImage& scaledImage(double devicePixelRatio);

    CaptureLibraryThumbnails& m_thumbnails;
    std::optional<CaptureLibraryItem> m_item;
    QImage m_image;
    // m_image scaled once to the device pixels it fills: a scrolled grid repaints every card,
    // and scaling each time was most of a frame.
    QImage m_scaled;
    qint64 m_scaledFrom = 0;
    double m_cornerRadius = 0;
    std::shared_ptr<ThumbnailRequest> m_request;
};

// Limits the painter to `rect` with its corners rounded by `radius` (square at 0), smoothed.
void clipToRoundedCorners(QPainter& painter, const QRect& rect, double radius);

}  // namespace library
