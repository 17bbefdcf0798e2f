#include "notch/view/NotchPanel.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPolygon>
#include <QRegion>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

#include "ui/DesignTokens.h"
#include "ui/widgets/AppearanceFollower.h"
#include "ui/widgets/FloatingPanel.h"
#include "ui/widgets/KeyboardFocusRing.h"
#include "notch/view/NotchHostingView.h"
#include "notch/NotchState.h"
#include "platform/WindowShape.h"

namespace notch {

namespace {

bool isTextInput(const QWidget* widget) {
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget);
}

bool isCancelKey(const QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        return true;
    return event->key() == Qt::Key_Period && (event->modifiers() & Qt::ControlModifier);
}

}  // namespace

NotchPanel::NotchPanel(NotchState& state, NotchPanelDelegate& delegate,
                       platform::WindowShape& windowShape, NotchShellView::Actions actions,
                       const foundation::Clock& clock)
    : QWidget(nullptr, ui::kFloatingPanelFlags),
      m_state(state),
      m_delegate(delegate),
      m_windowShape(windowShape),
      m_translucent(windowShape.hasCompositor()) {
    setObjectName(QStringLiteral("NotchPanel"));
    setWindowTitle(QStringLiteral("Notch"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11NetWmWindowTypeUtility);
    // It holds the keyboard itself while no control has it; Tab never stops on it.
    setFocusPolicy(Qt::ClickFocus);
    ui::forceSurfaceAppearance(this, ui::Appearance::dark);
    if (m_translucent) {
        setAttribute(Qt::WA_TranslucentBackground);
    } else {
        QPalette black = palette();
        black.setColor(QPalette::Window, Qt::black);
        setPalette(black);
        setAutoFillBackground(true);
        setMask(ui::nothingVisible());
    }

    m_hosting = new NotchHostingView(m_state, this);
    m_shell = new NotchShellView(m_state, std::move(actions), clock);
    m_shell->setTranslucent(m_translucent);
    m_hosting->setRootView(m_shell);

    // Tab walks a sheet's tiles, tabs and buttons: the one it reaches wears the ring.
    ui::KeyboardFocusRing::shared().addWindow(this);
    connect(&m_state, &NotchState::interactiveRectsChanged, this, &NotchPanel::applyInputRegion);
    if (!m_translucent)
        connect(m_shell, &NotchShellView::outlineChanged, this, &NotchPanel::applyOutlineMask);
    qApp->installEventFilter(this);
}

NotchPanel::~NotchPanel() {
    qApp->removeEventFilter(this);
}

QRectF NotchPanel::frame() const {
    return QRectF(geometry());
}

void NotchPanel::setFrame(const QRectF& frame) {
    const QRect target = frame.toAlignedRect();
    if (geometry() != target)
        setGeometry(target);
    if (QWidget::isVisible())
        repaint();
}

void NotchPanel::orderFrontRegardless() {
    if (!QWidget::isVisible()) {
        // Before the map, so the window manager never lists the panel as a window.
        winId();
        m_windowShape.keepOutOfTaskbar(windowHandle());
        show();
    }
    raise();
    m_windowShape.showOnAllDesktops(windowHandle());
    m_windowShape.keepOutOfTaskbar(windowHandle());
    applyInputRegion();
}

void NotchPanel::orderOut() {
    hide();
    if (QWindow* handle = windowHandle())
        handle->setFlag(Qt::WindowDoesNotAcceptFocus, true);
}

void NotchPanel::makeKeyWindow() {
    if (QWindow* handle = windowHandle())
        handle->setFlag(Qt::WindowDoesNotAcceptFocus, false);
    // The keyboard starts on the sheet as a whole, not on its first control, which Qt would
    // give it silently: the first Tab goes to the first control and shows the ring there.
    if (!focusWidget())
        setFocus(Qt::OtherFocusReason);
    raise();
    activateWindow();
}

void NotchPanel::setWatchesOutsideClicks(bool watches) {
    m_watchesOutsideClicks = watches;
}

void NotchPanel::applyInputRegion() {
    ui::applyInputRegion(m_windowShape, *this, *m_hosting, m_hosting->inputRegion());
}

void NotchPanel::applyOutlineMask() {
    const QPainterPath outline = m_shell->outlinePath();
    if (outline.isEmpty()) {
        setMask(ui::nothingVisible());
        return;
    }
    const QPoint offset = m_shell->mapTo(this, QPoint(0, 0));
    setMask(QRegion(outline.translated(offset).toFillPolygon().toPolygon()));
}

bool NotchPanel::belongsToPanel(const QObject* object) const {
    return ui::isWithin(object, this);
}

bool NotchPanel::isFirstDelivery(const QInputEvent* event) {
    // An event reaches the application's filter once for each widget it propagates through;
    // the panel answers the first of them only.
    const std::pair<int, quint64> key{event->type(), event->timestamp()};
    if (key == m_lastInputEvent)
        return false;
    m_lastInputEvent = key;
    return true;
}

bool NotchPanel::handleKeyPress(QObject* watched, QKeyEvent* event) {
    if (!isCancelKey(event) || !belongsToPanel(watched) || !isFirstDelivery(event))
        return false;
    const QWidget* focus = QApplication::focusWidget();
    const KeyFocus keyFocus = (focus && belongsToPanel(focus) && isTextInput(focus))
                                  ? KeyFocus::textInput
                                  : KeyFocus::other;
    return m_delegate.handleEscapeKey(keyFocus) == EventDisposition::consume;
}

bool NotchPanel::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress && watched->isWidgetType())
        return handleKeyPress(watched, static_cast<QKeyEvent*>(event));
    if (!ui::isMouseEvent(type) || !watched->isWidgetType())
        return false;

    auto* mouse = static_cast<QMouseEvent*>(event);
    const bool inPanel = belongsToPanel(watched);
    if (inPanel && !m_hosting->acceptsMouse(m_hosting->mapFromGlobal(mouse->globalPosition())))
        return true;  // where no control reported itself, the panel takes no mouse
    if (type == QEvent::MouseButtonPress && m_watchesOutsideClicks && isFirstDelivery(mouse)) {
        ClickTarget target = ClickTarget::ownWindow;
        const QWidget* top = static_cast<QWidget*>(watched)->window();
        if (inPanel)
            target = ClickTarget::panel;
        else if (top && top->inherits("QSystemTrayIconSys"))
            target = ClickTarget::statusItem;
        m_delegate.handleMouseDown(target);
    }
    return false;
}

bool NotchPanel::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::WindowDeactivate:
        if (m_watchesOutsideClicks)
            reportDeactivation();
        break;
    case QEvent::Show:
    case QEvent::WinIdChange:
        QTimer::singleShot(0, this, &NotchPanel::applyInputRegion);
        break;
    case QEvent::Resize:
        applyInputRegion();
        if (!m_translucent)
            applyOutlineMask();
        break;
    default:
        break;
    }
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Resize)
        m_hosting->setGeometry(rect());
    return handled;
}

void NotchPanel::reportDeactivation() {
    // Deactivation comes before the click that caused it is delivered. When the click went to
    // another of this program's windows, the filter reports it; otherwise it was elsewhere.
    QTimer::singleShot(0, this, [this] {
        if (m_watchesOutsideClicks && !QApplication::activeWindow())
            m_delegate.handleMouseDown(ClickTarget::elsewhere);
    });
}

NotchPanelFactory makeNotchPanelFactory(platform::WindowShape& windowShape,
                                        NotchShellView::Actions actions,
                                        const foundation::Clock& clock) {
    return [&windowShape, actions = std::move(actions), &clock](NotchState& state,
                                                                 NotchPanelDelegate& delegate) {
        return std::make_unique<NotchPanel>(state, delegate, windowShape, actions, clock);
    };
}

}  // namespace notch
