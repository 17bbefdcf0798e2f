#pragma once

#include <memory>
#include <optional>

#include <QDate>
#include <QImage>
#include <QMimeData>
#include <QWidget>

#include "library/CaptureLibraryActions.h"
#include "library/CaptureLibraryItem.h"
#include "ui/DesignTokens.h"

namespace ui {
struct MoviePlayback;
}

class QLineEdit;
class QPainter;

namespace library {

class CaptureCardOverlay;

// The edge drawn inside a grid card's picture, in the ink colour: 1 point at 9 %, 18 % under the
// pointer.
struct CaptureCardEdge {
    double opacity = 0;
    double width = 0;
};
CaptureCardEdge captureCardEdge(bool hovering);
class CaptureHoverPlayerView;
class CaptureLibraryThumbnail;
class CaptureLibraryThumbnails;

// One capture in the Library grid: the thumbnail with its kind tag and duration, the title and
// the date line below. Under the pointer it shows a bar with Edit (or Play) and Copy; a double
// click edits; the context menu holds every action. It changes nothing itself: every request
// leaves through a signal that the Library view turns into model calls.
class CaptureCard : public QWidget {
    Q_OBJECT

public:
    CaptureCard(CaptureLibraryThumbnails& thumbnails, QWidget* parent = nullptr);

    void setItem(const CaptureLibraryItem& item);
    const CaptureLibraryItem& item() const { return m_item; }
    void setSelected(bool selected);
    void setSelecting(bool selecting);
    // Shows the in-place name field with `text` while renaming.
    void setRenaming(bool renaming, const QString& text);
    // The card's width; its height follows.
    void setCardWidth(double width);
    // What plays a recording or video under the pointer; none: no hover video.
    void setHoverPlayback(const ui::MoviePlayback* playback);
    CaptureHoverPlayerView* hoverPreview() const { return m_hoverPreview; }

    bool isHovered() const { return m_hovering; }
    // What a drag of the card offers: the file URL of the item's dragURL, or nothing.
    static std::unique_ptr<QMimeData> dragData(const CaptureLibraryItem& item);
    // Whether the hover bar's Copy button shows its title at this card's width.
    bool copyShowsTitle() const;
    // The tooltip for a point of the card, and the part of the card where it holds.
    struct Tip {
        QString text;
        QRect area;
    };
    Tip toolTipAt(QPoint point) const;
    // Where a tooltip asked for at `point` is placed: below the card.
    QPoint toolTipPosition(QPoint point) const;
    // Repaints the card and what lies over its picture.
    void update();

signals:
    void selectRequested(Qt::KeyboardModifiers modifiers);
    void actionRequested(library::CaptureLibraryAction action);
    void renameTextEdited(const QString& text);
    void commitRenameRequested();
    void cancelRenameRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Tooltips show below the card, so none covers the hover bar's buttons; over a button its
    // own tooltip shows.
    bool event(QEvent* event) override;

private:
    friend class CaptureCardOverlay;
    // What lies over the picture, drawn once into m_overlayPicture and kept until something it
    // shows changes: a scrolled grid repaints every card in view, most of them as they were.
    const QImage& overlayPicture(double devicePixelRatio);
    void paintOverlay(QPainter& painter, ui::Appearance look);
    bool showsHoverControls() const { return m_hovering && !m_renaming && !m_selecting; }
    QRectF thumbnailRect() const;
    QRectF primaryButtonRect() const;
    QRectF copyButtonRect() const;
    void layoutChildren();
    // Shows the hover video while the hover controls show and motion isn't reduced.
    void updateHoverPreview();

    CaptureLibraryItem m_item;
    CaptureLibraryThumbnail* m_thumbnail = nullptr;
    QLineEdit* m_renameField = nullptr;
    CaptureCardOverlay* m_overlay = nullptr;
    CaptureHoverPlayerView* m_hoverPreview = nullptr;
    QImage m_overlayPicture;
    bool m_overlayStale = true;
    ui::Appearance m_overlayLook = ui::Appearance::light;
    QDate m_overlayDay;  // the day the titles were written for ("Today, …")
    double m_width = 196;
    bool m_selected = false;
    bool m_selecting = false;
    bool m_renaming = false;
    bool m_hovering = false;
    std::optional<QPointF> m_pressPoint;  // where a press that may become a drag began
};

}  // namespace library
