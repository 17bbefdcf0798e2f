#include "preview/view/PreviewWindowView.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWindow>
#include <algorithm>
#include <set>

#include "foundation/Clock.h"
#include "platform/InputMonitor.h"
#include "platform/KeyCodes.h"
#include "preview/view/PreviewCardView.h"
#include "preview/PreviewCards.h"
#include "preview/PreviewLinks.h"
#include "preview/view/PreviewWindowPlacement.h"

namespace preview {

PreviewWindowView::PreviewWindowView(PreviewCards& cards, const foundation::Clock& clock,
                                     foundation::Scheduler& scheduler,
                                     std::function<void()> onRequestClose, QWidget* parent)
    : QWidget(parent),
      m_cards(cards),
      m_clock(clock),
      m_scheduler(scheduler),
      m_onRequestClose(std::move(onRequestClose)) {
    setObjectName(QStringLiteral("PreviewWindowView"));
    ScreenshotPreviewStack& stack = m_cards.stack();
    m_itemCount = stack.items().size();
    m_collapse.jumpTo(stack.isCollapsed() ? 1 : 0);
    for (auto signal :
         {&ScreenshotPreviewStack::itemsChanged, &ScreenshotPreviewStack::dismissingItemIDsChanged,
          &ScreenshotPreviewStack::preparingItemIDsChanged,
          &ScreenshotPreviewStack::draggingItemIDChanged,
          &ScreenshotPreviewStack::isCollapsedChanged}) {
        connect(&stack, signal, this, &PreviewWindowView::sync);
    }
    sync();
}

PreviewWindowView::~PreviewWindowView() {
    *m_alive = false;
    removeKeyMonitor();
}

void PreviewWindowView::setGlobalKeyMonitor(platform::InputMonitor* monitor) {
    removeKeyMonitor();
    m_globalKeys = monitor;
    if (isVisible()) installKeyMonitor();
}

void PreviewWindowView::installKeyMonitor() {
    if (!m_globalKeys || m_watchingKeys) return;
    if (!m_globalKeys->startWatching())
        return;  // no desktop-wide keys: the panel's own keys still work
    m_watchingKeys = true;
    m_keyConnection = connect(m_globalKeys, &platform::InputMonitor::keyPressed, this,
                              &PreviewWindowView::handleGlobalKey);
}

void PreviewWindowView::removeKeyMonitor() {
    if (!m_watchingKeys) return;
    disconnect(m_keyConnection);
    m_globalKeys->stopWatching();
    m_watchingKeys = false;
}

void PreviewWindowView::handleGlobalKey(int macKeyCode) {
    // While the panel has the keyboard its own key handling takes the key.
    const QWindow* focus = QGuiApplication::focusWindow();
    if (focus && window()->windowHandle() == focus) return;
    // The stack takes only Space and Escape; other keys cost no modifier query.
    const auto key = platform::qtKeyForMacKeyCode(macKeyCode);
    if (!key || (*key != Qt::Key_Space && *key != Qt::Key_Escape)) return;
    handleKey(*key, QGuiApplication::queryKeyboardModifiers(), false);
}

QRectF PreviewWindowView::frontCardRect() const {
    const QSizeF size = PreviewCardView::kCardSize;
    return QRectF(width() - kInset - size.width(), height() - kInset - size.height(), size.width(),
                  size.height());
}

PreviewCardView* PreviewWindowView::cardView(const foundation::Uuid& id) const {
    const auto found = m_motions.find(id);
    if (found == m_motions.end() || found->second.removing) return nullptr;
    return found->second.view;
}

std::vector<PreviewCardView*> PreviewWindowView::cardViews() const {
    std::vector<const CardMotion*> ordered;
    for (const auto& [id, motion] : m_motions) ordered.push_back(&motion);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const CardMotion* a, const CardMotion* b) { return a->z < b->z; });
    std::vector<PreviewCardView*> views;
    for (const CardMotion* motion : ordered) views.push_back(motion->view);
    return views;
}

void PreviewWindowView::sync() {
    ScreenshotPreviewStack& stack = m_cards.stack();
    const auto& items = stack.items();
    const auto& dismissing = stack.dismissingItemIDs();

    std::set<foundation::Uuid> present;
    for (const ScreenshotPreviewItem& item : items) present.insert(item.id);
    // Depth counts the cards that are not leaving, newest first; drawing order follows `z`.
    int depth = 0;
    for (const ScreenshotPreviewItem& item : items) {
        const bool leaving = dismissing.contains(item.id);
        const int cardDepth = leaving ? 0 : depth;
        if (!leaving) ++depth;
        auto found = m_motions.find(item.id);
        if (found == m_motions.end() || found->second.removing) {
            if (found != m_motions.end()) found->second.view->deleteLater();
            CardMotion motion;
            motion.view = new PreviewCardView(m_cards, m_scheduler, item, this);
            connect(motion.view, &PreviewCardView::needsFrames, this,
                    &PreviewWindowView::startTicking);
            // No transition on insertion: the card's own entry slide brings it in.
            motion.scale.jumpTo(1 - kDepthScale * cardDepth);
            motion.y.jumpTo(-kDepthOffset * cardDepth);
            found = m_motions.insert_or_assign(item.id, std::move(motion)).first;
            found->second.view->show();
        }
        CardMotion& motion = found->second;
        motion.view->setItem(item);
        motion.view->setFront(cardDepth == 0 && !leaving);
        motion.view->setPreparing(stack.preparingItemIDs().contains(item.id));
        motion.scale.setTarget(1 - kDepthScale * cardDepth);
        motion.y.setTarget(-kDepthOffset * cardDepth);
        motion.x.setTarget(leaving ? kLeavingOffset : 0);
        const bool dragged = stack.draggingItemID() == item.id;
        motion.opacity.setTarget(leaving || dragged ? 0 : 1);
        motion.z = leaving ? 1 : -cardDepth;
    }
    // Cards gone from the stack fade out, then go.
    for (auto& [id, motion] : m_motions) {
        if (present.contains(id) || motion.removing) continue;
        motion.removing = true;
        motion.opacity.setTarget(0);
        motion.view->setFront(false);
        motion.z = 2;
    }
    for (PreviewCardView* view : cardViews()) view->raise();

    m_collapse.setTarget(stack.isCollapsed() ? 1 : 0);
    layoutCards();
    publishRects();
    startTicking();

    const size_t count = items.size();
    const bool emptied = count == 0 && m_itemCount != 0;
    m_itemCount = count;
    if (emptied && m_onRequestClose) m_onRequestClose();
}

void PreviewWindowView::publishRects() {
    std::vector<QRectF> rects = reportedRects();
    if (rects == m_publishedRects) return;
    m_publishedRects = rects;
    // Written on the next turn, once the layout pass that changed them is over.
    const std::weak_ptr<bool> alive = m_alive;
    ScreenshotPreviewStack* stack = &m_cards.stack();
    m_scheduler.schedule(0, [alive, stack, rects = std::move(rects)]() mutable {
        if (alive.expired() || !*alive.lock()) return;
        stack->setInteractiveRects(std::move(rects));
    });
}

std::vector<QRectF> PreviewWindowView::reportedRects() const {
    const ScreenshotPreviewStack& stack = m_cards.stack();
    if (stack.isCollapsed() || !stack.frontItem()) return {};
    return {frontCardRect()};
}

void PreviewWindowView::startTicking() {
    if (m_ticking) return;
    m_ticking = true;
    m_lastTick = m_clock.uptime();
    const std::weak_ptr<bool> alive = m_alive;
    m_scheduler.schedule(kFrameInterval, [this, alive] {
        if (alive.expired() || !*alive.lock()) return;
        tick();
    });
}

void PreviewWindowView::tick() {
    const double now = m_clock.uptime();
    const double elapsed = std::clamp(now - m_lastTick, 0.0, 0.1);
    m_lastTick = now;
    const bool moving = stepMotions(elapsed);
    layoutCards();
    if (!moving) {
        m_ticking = false;
        return;
    }
    const std::weak_ptr<bool> alive = m_alive;
    m_scheduler.schedule(kFrameInterval, [this, alive] {
        if (alive.expired() || !*alive.lock()) return;
        tick();
    });
}

bool PreviewWindowView::stepMotions(double seconds) {
    bool moving = m_collapse.step(seconds, previewCardAnimation);
    std::vector<foundation::Uuid> finished;
    for (auto& [id, motion] : m_motions) {
        moving |= motion.x.step(seconds, previewCardAnimation);
        moving |= motion.y.step(seconds, previewCardAnimation);
        moving |= motion.scale.step(seconds, previewCardAnimation);
        moving |= motion.opacity.step(seconds, previewCardAnimation);
        moving |= motion.view->advance(seconds);
        if (motion.removing && !motion.opacity.isMoving()) finished.push_back(id);
    }
    for (const foundation::Uuid& id : finished) {
        m_motions[id].view->deleteLater();
        m_motions.erase(id);
    }
    return moving;
}

void PreviewWindowView::layoutCards() {
    const QRectF front = frontCardRect();
    const double collapse = m_collapse.value();
    QRegion painted;
    for (auto& [id, motion] : m_motions) {
        PreviewCardView* view = motion.view;
        const double opacity =
            std::clamp(motion.opacity.value(), 0.0, 1.0) * std::clamp(1 - collapse, 0.0, 1.0);
        const QPointF origin = front.topLeft() -
                               QPointF(PreviewCardView::kMargin, PreviewCardView::kMargin) +
                               QPointF(motion.x.value() + view->horizontalOffset(),
                                       motion.y.value() + kCollapsedOffset * collapse);
        view->move(origin.toPoint());
        view->setStackScale(motion.scale.value());
        view->setStackOpacity(opacity);
        if (opacity > 0.01) {
            const QPainterPath outline = view->visualOutline().translated(QPointF(view->pos()));
            painted += QRegion(outline.toFillPolygon().toPolygon());
        }
    }
    if (painted != m_paintedRegion) {
        m_paintedRegion = painted;
        emit paintedRegionChanged();
    }
}

void PreviewWindowView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutCards();
    publishRects();
}

void PreviewWindowView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    installKeyMonitor();
}

bool PreviewWindowView::isFoldedAway() const {
    return m_cards.stack().isCollapsed() && m_paintedRegion.isEmpty();
}

void PreviewWindowView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    removeKeyMonitor();
    // A panel that goes takes Quick Look with it; one that only steps off the screen while the
    // stack is folded away (Quick Look among what folds it) leaves it.
    if (isFoldedAway()) return;
    if (QuickLookLink* quickLook = m_cards.stack().quickLook()) quickLook->close();
}

bool PreviewWindowView::handleKey(int key, Qt::KeyboardModifiers modifiers, bool inPanelWindow) {
    ScreenshotPreviewStack& stack = m_cards.stack();
    if (stack.items().empty()) return false;
    const QuickLookLink* quickLook = stack.quickLook();
    if (stack.isCollapsed() || (quickLook && quickLook->isVisible())) return false;
    const std::optional<foundation::Uuid> hovered = stack.hoveredItemID();
    if (!hovered && !inPanelWindow) return false;
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    if (key == Qt::Key_Space) {
        std::optional<foundation::Uuid> target = hovered;
        if (!target) {
            if (auto front = stack.frontItem()) target = front->id;
        }
        if (target) m_cards.afterCapture().quickLook(*target);
        return true;
    }
    if (key == Qt::Key_Escape) {
        if (auto front = stack.frontItem()) stack.dismiss(front->id);
        return true;
    }
    return false;
}

}  // namespace preview
