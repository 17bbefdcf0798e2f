#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QDate>
#include <QImage>
#include <QKeySequence>
#include <QMimeData>
#include <QPointer>
#include <QWidget>

#include "library/CaptureLibraryActions.h"
#include "library/CaptureLibraryItem.h"
#include "ui/DesignTokens.h"
#include "ui/widgets/AppearTransition.h"

namespace ui {
struct MoviePlayback;
}

class QLineEdit;
class QMenu;
class QPainter;

namespace ui {
class HoverActionBar;
class HoverActionButton;
class MotionAnimation;
}

namespace library {

// The key that opens the selected capture in its editor (or plays a video): the desktop's Open,
// since Return renames. The card's menu shows it beside Edit.
inline const QKeySequence kOpenCaptureKey{Qt::CTRL | Qt::Key_O};

class CaptureCardOverlay;
class CaptureCardRing;
class CaptureCard;

// The picture of a card whose capture has left the grid, shown where the card was while it
// fades out as it shrinks about its centre. Takes no clicks; deletes itself when it is out.
class CaptureCardExit : public ui::LeavingPicture {
    Q_OBJECT

public:
    explicit CaptureCardExit(CaptureCard& card);
    // Its opacity and scale about its centre as drawn (1 and 1 when it starts).
    double opacity() const;
    double scale() const;
};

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

// One capture in the Library grid: the thumbnail with a share-link badge and a video's duration,
// the title and a second line naming the kind with its size or its edits. Under the pointer it
// shows a bar with Edit (or Play), Copy and a menu of every action; a double click edits. It
// is one accessibility element, with Edit and Copy as its actions. It changes nothing itself:
// every request leaves through a signal that the Library view turns into model calls.
class CaptureCard : public QWidget {
    Q_OBJECT

public:
    CaptureCard(CaptureLibraryThumbnails& thumbnails, QWidget* parent = nullptr);
    ~CaptureCard() override;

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
    // Whether uploads are set up, read when a menu opens: "Copy Link" is offered then.
    void setUploadsConfigured(std::function<bool()> configured) { m_uploadsConfigured = std::move(configured); }
    // The context menu, and the hover bar's "More" menu: its items act on this card alone.
    std::unique_ptr<QMenu> makeActionMenu();
    // The hover bar and its buttons (Edit or Play, Copy, More), shown with the hover controls.
    ui::HoverActionBar* hoverBar() const { return m_bar; }
    ui::HoverActionButton* primaryButton() const { return m_primary; }
    ui::HoverActionButton* copyButton() const { return m_copy; }
    ui::HoverActionButton* moreButton() const { return m_more; }
    // The line under the title, as drawn.
    QString subtitle() const;

    bool isHovered() const { return m_hovering; }
    bool isSelected() const { return m_selected; }
    // How far each change has come, 0…1 as drawn: the pointer's (the edge and the title), the
    // hover controls' (shade, bar, resting row), the selection's (ring, check, dimming) and
    // selection mode's (the check appearing).
    struct Motion {
        double hover = 0;
        double controls = 0;
        double selected = 0;
        double selecting = 0;
    };
    Motion motion() const;
    // Shows the card's state at once, ending any movement: for a card that has just taken
    // another capture.
    void settleMotion();
    // The card of a capture that has just joined the grid comes in: it fades in as it grows
    // from 0.86 of its size about its centre, on the quick animation; under reduce motion it
    // only fades.
    void playEntrance();
    // How the card is drawn as it comes in: its opacity and its scale about its centre (1 and 1
    // at rest).
    struct Entrance {
        double opacity = 1;
        double scale = 1;
    };
    Entrance entrance() const;
    // What is left in the grid of a card whose capture has just left it: its picture, fading
    // out as it shrinks to 0.86 of its size (only fading under reduce motion). It goes by
    // itself; the card is free for another capture at once.
    void playExit();
    // What a drag of the card offers: the file URL of the item's dragURL, or nothing.
    static std::unique_ptr<QMimeData> dragData(const CaptureLibraryItem& item);
    // Whether the hover bar's Copy button shows its title at this card's width.
    bool copyShowsTitle() const;
    // The tooltip for a point of the card, and the part of the card where it holds: the
    // share-link badge's over it, none over the hover bar, else the card's own.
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
    void moveEvent(QMoveEvent* event) override;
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
    QRectF linkBadgeRect() const;
    void buildHoverBar(const QString& primaryTitle, const char* primarySymbol, bool copyTitled);
    // The bar's buttons follow the item and the width: Play or Edit, Copy with or without its title.
    void updateHoverBar();
    void showTip(QPoint point, const QString& text, QRect area);
    void styleRenameField();
    void layoutChildren();
    // Shows the hover video while the hover controls show and motion isn't reduced.
    void updateHoverPreview();
    // Sets each movement heading for the card's state: the pointer's on the hover spring (the
    // quick animation under reduce motion), the selection's and selection mode's on the quick
    // animation. At once while the card isn't shown yet.
    void animateStates(bool atOnce = false);
    // The hover bar follows its movement: it fades in as it rises 6 points.
    void placeHoverBar();
    // The ring shows the selection's movement, faded with the card as it comes in.
    void updateRing();

    CaptureLibraryItem m_item;
    CaptureLibraryThumbnail* m_thumbnail = nullptr;
    QLineEdit* m_renameField = nullptr;
    CaptureCardOverlay* m_overlay = nullptr;
    CaptureHoverPlayerView* m_hoverPreview = nullptr;
    ui::HoverActionBar* m_bar = nullptr;
    ui::HoverActionButton* m_primary = nullptr;
    ui::HoverActionButton* m_copy = nullptr;
    ui::HoverActionButton* m_more = nullptr;
    // Beside the card in the grid, just outside the picture; the card deletes it, unless the
    // grid went first.
    QPointer<CaptureCardRing> m_ring;
    std::function<bool()> m_uploadsConfigured;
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
    ui::MotionAnimation* m_hoverMotion = nullptr;
    ui::MotionAnimation* m_controlsMotion = nullptr;
    ui::MotionAnimation* m_selectedMotion = nullptr;
    ui::MotionAnimation* m_selectingMotion = nullptr;
    ui::AppearTransition* m_entrance = nullptr;
};

}  // namespace library
