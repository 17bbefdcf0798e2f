#include "preview/view/PreviewPanel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>
#include <cmath>

#include "ui/widgets/FloatingPanel.h"
#include "platform/WindowShape.h"
#include "preview/view/PreviewCardView.h"
#include "preview/PreviewCards.h"
#include "preview/view/PreviewWindowView.h"

namespace preview {

// PassthroughPreviewHostingView ---------------------------------------------------------------

PassthroughPreviewHostingView::PassthroughPreviewHostingView(const ScreenshotPreviewStack& stack,
                                                             QWidget* parent)
    : QWidget(parent), m_stack(stack) {
    setObjectName(QStringLiteral("PassthroughPreviewHostingView"));
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

void PassthroughPreviewHostingView::setRootView(QWidget* root) {
    m_root = root;
    m_root->setParent(this);
    m_root->setGeometry(rect());
    m_root->show();
}

void PassthroughPreviewHostingView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_root) m_root->setGeometry(rect());
}

bool PassthroughPreviewHostingView::hitTest(QPointF point) const {
    for (const QRectF& rect : m_stack.interactiveRects()) {
        if (rect.adjusted(-kHitSlop, -kHitSlop, kHitSlop, kHitSlop).contains(point)) return true;
    }
    return false;
}

std::vector<QRect> PassthroughPreviewHostingView::inputRegion() const {
    std::vector<QRect> region;
    for (const QRectF& rect : m_stack.interactiveRects()) {
        const QRectF grown = rect.adjusted(-kHitSlop, -kHitSlop, kHitSlop, kHitSlop);
        const int left = static_cast<int>(std::floor(grown.left()));
        const int top = static_cast<int>(std::floor(grown.top()));
        const int right = static_cast<int>(std::ceil(grown.right()));
        const int bottom = static_cast<int>(std::ceil(grown.bottom()));
        region.emplace_back(left, top, right - left, bottom - top);
    }
    return region;
}

// PreviewPanel --------------------------------------------------------------------------------

PreviewPanel::PreviewPanel(PreviewCards& cards, platform::WindowShape& windowShape,
                           const foundation::Clock& clock, foundation::Scheduler& scheduler,
                           std::function<void()> onRequestClose, const QRect& initialFrame)
    : QWidget(nullptr, ui::kFloatingPanelFlags),
      m_windowShape(windowShape),
      m_translucent(windowShape.hasCompositor()) {
    setObjectName(QStringLiteral("PreviewPanel"));
    setWindowTitle(QStringLiteral("Preview"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The panel never becomes the active window, and Qt shows tooltips only in the active
    // window unless told otherwise: the cards' buttons say what they do all the same.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setAttribute(Qt::WA_X11NetWmWindowTypeUtility);
    setAttribute(Qt::WA_TranslucentBackground);
    if (!m_translucent) setMask(ui::nothingVisible());
    setGeometry(initialFrame);

    m_hosting = new PassthroughPreviewHostingView(cards.stack(), this);
    m_view = new PreviewWindowView(cards, clock, scheduler, std::move(onRequestClose));
    m_hosting->setRootView(m_view);
    m_hosting->setGeometry(rect());

    connect(&cards.stack(), &ScreenshotPreviewStack::interactiveRectsChanged, this,
            &PreviewPanel::applyInputRegion);
    if (!m_translucent)
        connect(m_view, &PreviewWindowView::paintedRegionChanged, this, &PreviewPanel::applyMask);
    qApp->installEventFilter(this);
}

PreviewPanel::~PreviewPanel() { qApp->removeEventFilter(this); }

void PreviewPanel::applyInputRegion() {
    ui::applyInputRegion(m_windowShape, *this, *m_hosting, m_hosting->inputRegion());
}

void PreviewPanel::applyMask() {
    const QRegion painted = m_view->paintedRegion();
    if (painted.isEmpty()) {
        setMask(ui::nothingVisible());
        return;
    }
    setMask(painted.translated(m_view->mapTo(this, QPoint(0, 0))));
}

QRegion PreviewPanel::shownRegion() const {
    if (m_view->paintedRegion().isEmpty()) return {};
    QRegion shown;
    for (const PreviewCardView* card : m_view->cardViews()) {
        if (!card->isVisibleTo(this)) continue;
        shown += QRect(card->mapToGlobal(QPoint(0, 0)), card->size());
    }
    return shown;
}

bool PreviewPanel::belongsToPanel(const QObject* object) const {
    return ui::isWithin(object, this);
}

bool PreviewPanel::eventFilter(QObject* watched, QEvent* event) {
    if (!ui::isMouseEvent(event->type()) || !watched->isWidgetType() || !belongsToPanel(watched))
        return false;
    // Where no card reported itself the panel takes no mouse (the input shape already keeps
    // the window system's events away; this covers platforms without one).
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (QWidget::mouseGrabber() && QWidget::mouseGrabber() != watched) return false;
    return !m_hosting->hitTest(m_hosting->mapFromGlobal(mouse->globalPosition()));
}

void PreviewPanel::keyPressEvent(QKeyEvent* event) {
    if (m_view->handleKey(event->key(), event->modifiers(), true)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool PreviewPanel::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::Show:
        case QEvent::WinIdChange:
            QTimer::singleShot(0, this, &PreviewPanel::applyInputRegion);
            break;
        case QEvent::Resize:
            applyInputRegion();
            break;
        default:
            break;
    }
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Resize) {
        m_hosting->setGeometry(rect());
        if (!m_translucent) applyMask();
    }
    return handled;
}

}  // namespace preview
