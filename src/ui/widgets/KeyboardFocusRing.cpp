#include "ui/widgets/KeyboardFocusRing.h"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPen>
#include <QWidget>

#include "ui/DesignTokens.h"

namespace ui {

namespace {

// Focus that comes back with its window, or after a menu, is the same focus as before.
bool isReturn(Qt::FocusReason reason) {
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

}  // namespace

KeyboardFocusRing& KeyboardFocusRing::shared() {
    static KeyboardFocusRing* ring = new KeyboardFocusRing;
    return *ring;
}

KeyboardFocusRing::KeyboardFocusRing() { qApp->installEventFilter(this); }

void KeyboardFocusRing::addWindow(QWidget* window) {
    if (window && !m_windows.contains(window)) m_windows.append(window);
}

bool KeyboardFocusRing::showsRing(const QWidget* widget) const {
    const QWidget* window = widget ? widget->window() : nullptr;
    return window && m_windows.contains(const_cast<QWidget*>(window));
}

namespace {

// The frame itself: a child laid over the whole control, above its own children (a scroll
// area's viewport, a field's buttons), taking no clicks. It draws where the ring says.
class FocusFrame final : public QWidget {
public:
    explicit FocusFrame(QWidget& control) : QWidget(&control) {
        setObjectName(QStringLiteral("keyboardFocusFrame"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(control.rect());
        raise();
        show();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const QWidget* control = parentWidget();
        if (!control->hasFocus() || !control->window()->isActiveWindow()) return;
        const KeyboardFocusRing& ring = KeyboardFocusRing::shared();
        const QRectF frame = ring.frameRect();
        if (frame.isEmpty()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorToken& ink = ring.frameOnAccent() ? tokens::onAccent : tokens::accent;
        painter.setPen(QPen(ink.resolve(this), KeyboardFocusRing::kLineWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(frame, ring.frameRadius(), ring.frameRadius());
    }
};

}  // namespace

void KeyboardFocusRing::setShape(QWidget& control, Shape shape) {
    const bool known = m_shapes.contains(&control);
    m_shapes.insert(&control, std::move(shape));
    if (!known) connect(&control, &QObject::destroyed, this, [this, &control] { m_shapes.remove(&control); });
    reshape(control);
}

void KeyboardFocusRing::reshape(const QWidget& control) {
    if (&control == m_target && m_frame) m_frame->update();
}

QRectF KeyboardFocusRing::frameRect() const {
    if (!m_target) return {};
    QRectF area = QRectF(m_target->rect());
    if (const auto shape = m_shapes.constFind(m_target.data()); shape != m_shapes.constEnd() && shape->area) {
        const std::optional<QRectF> cell = shape->area();
        if (!cell) return {};
        area = *cell;
    }
    constexpr double inset = kLineWidth / 2;
    return area.intersected(QRectF(m_target->rect())).adjusted(inset, inset, -inset, -inset);
}

bool KeyboardFocusRing::frameOnAccent() const {
    const auto shape = m_target ? m_shapes.constFind(m_target.data()) : m_shapes.constEnd();
    return shape != m_shapes.constEnd() && shape->onAccent && shape->onAccent();
}

double KeyboardFocusRing::frameRadius() const {
    const QRectF frame = frameRect();
    const auto shape = m_target ? m_shapes.constFind(m_target.data()) : m_shapes.constEnd();
    const double radius = shape != m_shapes.constEnd() ? shape->radius : 6.0;
    return std::max(0.0, std::min({radius, frame.width() / 2, frame.height() / 2}));
}

void KeyboardFocusRing::setTarget(QWidget* widget) {
    if (widget == m_target) {
        if (m_frame) m_frame->update();
        return;
    }
    delete m_frame.data();
    m_target = widget;
    if (widget) m_frame = new FocusFrame(*widget);
}

bool KeyboardFocusRing::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::FocusIn: {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget) break;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (widget == m_target && isReturn(reason)) {
            if (m_frame) m_frame->update();
            break;
        }
        const bool byKeyboard = std::exchange(m_tabPressed, false) &&
                                (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason);
        setTarget(byKeyboard && showsRing(widget) ? widget : nullptr);
        break;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) m_tabPressed = event->type() == QEvent::KeyPress;
        break;
    }
    case QEvent::FocusOut:
        // A window that goes inactive keeps its focus widget; the frame comes back with it.
        if (watched == m_target) {
            if (isReturn(static_cast<QFocusEvent*>(event)->reason())) {
                if (m_frame) m_frame->update();
            } else {
                setTarget(nullptr);
            }
        }
        break;
    case QEvent::Resize:
        if (watched == m_target && m_frame) m_frame->setGeometry(m_target->rect());
        break;
    case QEvent::ChildAdded:
        // A child added later would lie over the frame.
        if (watched == m_target && m_frame) m_frame->raise();
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace ui
