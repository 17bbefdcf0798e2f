#include "library/view/CaptureLibraryGrid.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>

#include <QResizeEvent>
#include <QScrollBar>

#include "library/CaptureLibraryModel.h"
#include "library/view/CaptureCard.h"
#include "ui/Motion.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/OverlayScrollBar.h"

namespace library {

namespace {

// The cards close up on this spring when trashed captures leave the grid.
constexpr ui::SpringCurve kCloseUpSpring{0.34, 0.86, 0};

}  // namespace

CaptureLibraryGrid::CaptureLibraryGrid(CaptureLibraryModel& model, CaptureLibraryThumbnails& thumbnails,
                                       LibraryLayout layout, QWidget* parent)
    : QScrollArea(parent), m_model(model), m_thumbnails(thumbnails), m_layout(layout) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The area's own bar stays hidden and holds the position; the kit's thin bar at the
    // trailing edge shows it, in the look of the program's other scrolled views.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    m_content = new QWidget;
    setWidget(m_content);
    // The surface below shows between the cards (setWidget turns filling on).
    m_content->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    m_closeUp = new ui::MotionAnimation(
        [this](double progress) {
            for (const auto& [card, slide] : m_slides) {
                card->move((QPointF(slide.from) + QPointF(slide.to - slide.from) * progress).toPoint());
            }
        },
        1, this);
    connect(m_closeUp, &ui::MotionAnimation::finished, this, [this] {
        for (const auto& [card, slide] : m_slides) card->move(slide.to);
        m_slides.clear();
    });

    m_scrollBar = new ui::OverlayScrollBar(*verticalScrollBar(), this);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &CaptureLibraryGrid::placeVisibleCards);
    m_scroll = new ui::MotionAnimation([this](double value) { verticalScrollBar()->setValue(qRound(value)); }, 0, this);
    connect(&m_model, &CaptureLibraryModel::visibleItemsChanged, this, &CaptureLibraryGrid::visibleItemsDidChange);
    connect(&m_model, &CaptureLibraryModel::selectionChanged, this, &CaptureLibraryGrid::placeVisibleCards);
    connect(&m_model, &CaptureLibraryModel::renamingItemChanged, this, &CaptureLibraryGrid::placeVisibleCards);
    // The field shows the name the rename will store: Rename chosen again starts it over.
    connect(&m_model, &CaptureLibraryModel::renameTextChanged, this, [this] {
        if (const auto& renaming = m_model.renamingItem())
            if (CaptureCard* card = cardFor(renaming->id)) card->setRenaming(true, m_model.renameText());
    });
    visibleItemsDidChange();
}

void CaptureLibraryGrid::visibleItemsDidChange() {
    std::set<std::string> shown;
    for (const CaptureLibraryItem& item : m_model.visibleItems()) shown.insert(item.id);
    // The grid's first cards appear with it; later ones come in. Cards scrolled into view
    // later are simply there.
    if (!m_shownIDs.empty()) {
        std::ranges::set_difference(shown, m_shownIDs, std::inserter(m_enteringIDs, m_enteringIDs.end()));
    }
    // A card whose capture left goes out where it was.
    for (const auto& [id, card] : m_cards) {
        if (!shown.contains(id)) card->playExit();
    }
    m_shownIDs = std::move(shown);
    relayout();
    m_enteringIDs.clear();
}

void CaptureLibraryGrid::setSelecting(bool selecting) {
    if (selecting == m_selecting) return;
    QScrollBar* bar = verticalScrollBar();
    const bool atTheEnd = bar->value() >= bar->maximum();
    m_selecting = selecting;
    relayout();
    // The selection bar takes the room below the last row: a grid scrolled to its end stays
    // there, so the last row's titles show above the bar rather than under it.
    if (selecting && atTheEnd) scrollTo(m_content->height() - viewport()->height(), true);
}

double CaptureLibraryGrid::bottomInset() const {
    // While selecting, room for the selection bar floating 16 above the bottom, and as much
    // again above it.
    return m_selecting ? 80 : 24;
}

CaptureCard* CaptureLibraryGrid::cardFor(const std::string& id) const {
    const auto found = m_cards.find(id);
    return found == m_cards.end() ? nullptr : found->second;
}

void CaptureLibraryGrid::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    // Along the trailing edge, a little in from the top and the bottom.
    constexpr int kEnds = 4;
    m_scrollBar->setGeometry(width() - ui::OverlayScrollBar::kWidth, kEnds, ui::OverlayScrollBar::kWidth,
                             std::max(0, height() - 2 * kEnds));
    m_scrollBar->raise();
    relayout();
}

void CaptureLibraryGrid::relayout() {
    // Laid out from the whole area: the plan leaves the bar its strip when the cards are
    // taller than the area, and the bar shows exactly then, so it never changes the area.
    const GridPlan plan = gridPlan(QSizeF(contentsRect().size()), ui::OverlayScrollBar::kWidth,
                                   static_cast<int>(m_model.visibleItems().size()), bottomInset(), m_layout);
    m_columns = plan.columns;
    m_content->resize(static_cast<int>(std::floor(plan.contentSize.width())),
                      static_cast<int>(std::ceil(plan.contentSize.height())));
    placeVisibleCards();
}

CaptureCard* CaptureLibraryGrid::makeCard() {
    auto* card = new CaptureCard(m_thumbnails, m_content);
    card->setHoverPlayback(m_hoverPlayback);
    card->setUploadsConfigured(m_uploadsConfigured);
    connect(card, &CaptureCard::selectRequested, this, [this, card](Qt::KeyboardModifiers modifiers) {
        emit cardSelectRequested(card->item().id, modifiers);
    });
    connect(card, &CaptureCard::actionRequested, this, [this, card](CaptureLibraryAction action) {
        emit cardActionRequested(card->item().id, action);
    });
    connect(card, &CaptureCard::renameTextEdited, &m_model, &CaptureLibraryModel::setRenameText);
    connect(card, &CaptureCard::commitRenameRequested, this, &CaptureLibraryGrid::commitRenameRequested);
    connect(card, &CaptureCard::cancelRenameRequested, this, [this] { m_model.setRenamingItem(std::nullopt); });
    return card;
}

void CaptureLibraryGrid::placeVisibleCards() {
    const auto& items = m_model.visibleItems();
    const double rowHeight = cardHeight(m_columns.width) + kGridSpacing;
    const double top = verticalScrollBar()->value() - kGridInset;
    const int firstRow = std::max(0, static_cast<int>(std::floor(top / rowHeight)) - 1);
    const int lastRow = static_cast<int>(std::floor((top + viewport()->height()) / rowHeight)) + 1;
    const std::size_t first = static_cast<std::size_t>(firstRow) * m_columns.count;
    const std::size_t end = std::min(items.size(), static_cast<std::size_t>(lastRow + 1) * m_columns.count);

    std::vector<std::size_t> placed;
    for (std::size_t index = first; index < end; ++index) placed.push_back(index);
    // The card being renamed stays while the wheel or new captures take it out of view: its
    // field holds the keys and the name typed so far.
    const auto& renaming = m_model.renamingItem();
    if (renaming) {
        const auto found =
            std::ranges::find_if(items, [&](const CaptureLibraryItem& item) { return item.id == renaming->id; });
        const auto at = static_cast<std::size_t>(found - items.begin());
        if (found != items.end() && (at < first || at >= end)) placed.push_back(at);
    }
    std::set<std::string> wanted;
    for (std::size_t index : placed) wanted.insert(items[index].id);
    std::vector<CaptureCard*> spare;
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (wanted.contains(it->first)) {
            ++it;
            continue;
        }
        spare.push_back(it->second);
        it = m_cards.erase(it);
    }
    for (std::size_t index : placed) {
        const CaptureLibraryItem& item = items[index];
        CaptureCard*& card = m_cards[item.id];
        if (!card) {
            if (!spare.empty()) {
                card = spare.back();
                spare.pop_back();
            } else {
                card = makeCard();
            }
        }
        const int row = static_cast<int>(index) / m_columns.count;
        const int column = static_cast<int>(index) % m_columns.count;
        card->setCardWidth(m_columns.width);
        placeCard(*card,
                  QPoint(static_cast<int>(std::round(kGridInset + column * (m_columns.width + kGridSpacing))),
                         static_cast<int>(std::round(kGridInset + row * rowHeight))),
                  card->item().id == item.id);
        // A card new to its capture shows it as it is; changes to a card in place move.
        const bool fresh = card->item().id != item.id;
        card->setItem(item);
        card->setSelected(m_model.selection().contains(item.id));
        card->setSelecting(m_selecting);
        const bool isRenaming = renaming && renaming->id == item.id;
        card->setRenaming(isRenaming, m_model.renameText());
        if (fresh) card->settleMotion();
        if (m_enteringIDs.erase(item.id)) card->playEntrance();
        card->show();
    }
    for (CaptureCard* card : spare) {
        m_slides.erase(card);
        card->deleteLater();
    }
    if (m_model.isHidingItems() && !m_slides.empty()) {
        // Cards still on their way from an earlier close-up go on from where they are.
        for (auto& [card, slide] : m_slides) slide.from = card->pos();
        m_closeUp->jumpTo(0);
        m_closeUp->animateTo(1, kCloseUpSpring);
    }
}

void CaptureLibraryGrid::placeCard(CaptureCard& card, QPoint place, bool sameCapture) {
    const auto slide = m_slides.find(&card);
    if (m_model.isHidingItems() && sameCapture && !ui::editorReduceMotion()) {
        // From where it is drawn now; the close-up started after the pass moves it.
        if (card.pos() != place) {
            m_slides[&card] = Slide{card.pos(), place};
            return;
        }
    } else if (slide != m_slides.end() && sameCapture && slide->second.to == place) {
        return;  // on its way to this very place
    }
    m_slides.erase(&card);
    card.move(place);
}

void CaptureLibraryGrid::scrollToItem(const std::string& id, bool animated) {
    const auto& items = m_model.visibleItems();
    const auto found = std::ranges::find_if(items, [&id](const CaptureLibraryItem& item) { return item.id == id; });
    if (found == items.end()) return;
    const int row = static_cast<int>(found - items.begin()) / m_columns.count;
    const double rowHeight = cardHeight(m_columns.width) + kGridSpacing;
    const int y = static_cast<int>(kGridInset + row * rowHeight);
    // The card and the inset around it come into view at the nearest edge, on a spring.
    // While selecting, the card's titles come out above the selection bar.
    const double top = y - kGridInset;
    const double bottom = y + cardHeight(m_columns.width) + (m_selecting ? bottomInset() : kGridInset);
    QScrollBar* bar = verticalScrollBar();
    double target = bar->value();
    if (top < target) {
        target = top;
    } else if (bottom > target + viewport()->height()) {
        target = bottom - viewport()->height();
    }
    scrollTo(target, animated);
}

void CaptureLibraryGrid::scrollTo(double target, bool animated) {
    QScrollBar* bar = verticalScrollBar();
    target = std::clamp(target, double(bar->minimum()), double(bar->maximum()));
    if (target == bar->value() && !m_scroll->isMoving()) return;
    m_scroll->jumpTo(bar->value());
    m_scroll->animateTo(target, ui::SpringCurve{0.28, 0.86, 0}, !animated || ui::editorReduceMotion());
}

double CaptureLibraryGrid::scrollTarget() const { return m_scroll->target(); }

}  // namespace library
