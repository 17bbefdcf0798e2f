#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>

#include <QScrollArea>

#include "library/CaptureLibraryActions.h"
#include "library/view/LibraryLayout.h"

namespace ui {
class MotionAnimation;
class OverlayScrollBar;
struct MoviePlayback;
}

namespace library {

class CaptureCard;
class CaptureLibraryModel;
class CaptureLibraryThumbnails;

// The grid of capture cards over the model's visible items. Only the rows in view (and one row
// either side) have card widgets; scrolling hands cards over to the items coming into view,
// so a Library of thousands of captures costs a few dozen widgets. Its scroll bar is the kit's
// thin one, at the trailing edge.
class CaptureLibraryGrid : public QScrollArea {
    Q_OBJECT

public:
    CaptureLibraryGrid(CaptureLibraryModel& model, CaptureLibraryThumbnails& thumbnails, LibraryLayout layout,
                       QWidget* parent = nullptr);

    void setSelecting(bool selecting);
    // What plays recordings and videos under the pointer; none: no hover video.
    void setHoverPlayback(const ui::MoviePlayback* playback) { m_hoverPlayback = playback; }
    // Whether uploads are set up, for the cards' menus.
    void setUploadsConfigured(std::function<bool()> configured) { m_uploadsConfigured = std::move(configured); }
    GridColumns columns() const { return m_columns; }
    // The card shown for an item, when its row is in view.
    CaptureCard* cardFor(const std::string& id) const;
    int cardCount() const { return static_cast<int>(m_cards.size()); }
    // Scrolls the card of `id` into view at the nearest edge.
    // Scrolls the item's card into view at the nearest edge, on the 0.28 s spring when
    // `animated` (at once under reduce motion); the value it heads for.
    void scrollToItem(const std::string& id, bool animated = false);
    double scrollTarget() const;
    ui::MotionAnimation* scrollMotion() const { return m_scroll; }

signals:
    void cardSelectRequested(const std::string& id, Qt::KeyboardModifiers modifiers);
    void cardActionRequested(const std::string& id, library::CaptureLibraryAction action);
    void commitRenameRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Below the last row: room for the selection bar while selecting.
    double bottomInset() const;
    // Scrolls to `target` (clamped to the range), on the 0.28 s spring when `animated`.
    void scrollTo(double target, bool animated);
    void relayout();
    // The visible items changed: the cards of captures that have just joined come in.
    void visibleItemsDidChange();
    void placeVisibleCards();
    // Puts a card at its place, or lets it slide there when the cards close up.
    void placeCard(CaptureCard& card, QPoint place, bool sameCapture);
    CaptureCard* makeCard();

    CaptureLibraryModel& m_model;
    CaptureLibraryThumbnails& m_thumbnails;
    ui::MotionAnimation* m_scroll = nullptr;
    ui::OverlayScrollBar* m_scrollBar = nullptr;
    const ui::MoviePlayback* m_hoverPlayback = nullptr;
    std::function<bool()> m_uploadsConfigured;
    LibraryLayout m_layout;
    QWidget* m_content = nullptr;
    GridColumns m_columns;
    // When captures on their way to the Trash leave, the cards that stay slide from where they
    // are drawn to their new places together, on one spring.
    struct Slide {
        QPoint from;
        QPoint to;
    };
    std::map<CaptureCard*, Slide> m_slides;
    ui::MotionAnimation* m_closeUp = nullptr;
    bool m_selecting = false;
    std::map<std::string, CaptureCard*> m_cards;
    // The ids of the items shown, and of those that joined them in the change being placed.
    std::set<std::string> m_shownIDs;
    std::set<std::string> m_enteringIDs;
};

}  // namespace library
