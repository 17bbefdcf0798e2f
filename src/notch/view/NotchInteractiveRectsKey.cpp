#include "notch/view/NotchInteractiveRectsKey.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVariant>
#include <QWidget>

namespace notch {

namespace {

constexpr const char* kReportingProperty = "kcNotchReportsRect";
constexpr const char* kCollectorProperty = "kcNotchCollectsRects";

// Posts a change notice to the nearest collector above the watched control.
class ReportWatcher final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
            notifyCollector(static_cast<QWidget*>(watched));
            break;
        default:
            break;
        }
        return false;
    }

private:
    static void notifyCollector(QWidget* control) {
        for (QWidget* w = control; w; w = w->parentWidget()) {
            if (w->property(kCollectorProperty).toBool()) {
                QCoreApplication::postEvent(
                    w, new QEvent(static_cast<QEvent::Type>(NotchInteractiveRectsKey::rectsChangedEvent())));
                return;
            }
        }
    }
};

void collectInto(const QWidget* widget, const QWidget* root, const QWidget* space,
                 std::vector<QRectF>& out) {
    if (widget != root && widget->isHidden())
        return;
    if (NotchInteractiveRectsKey::isReporting(widget))
        out.emplace_back(QRectF(widget->mapTo(space, QPointF(0, 0)), QSizeF(widget->size())));
    for (const QObject* child : widget->children()) {
        if (child->isWidgetType())
            collectInto(static_cast<const QWidget*>(child), root, space, out);
    }
}

}  // namespace

void NotchInteractiveRectsKey::report(QWidget* control) {
    if (!control || isReporting(control))
        return;
    control->setProperty(kReportingProperty, true);
    control->installEventFilter(new ReportWatcher(control));
}

bool NotchInteractiveRectsKey::isReporting(const QWidget* control) {
    return control && control->property(kReportingProperty).toBool();
}

void NotchInteractiveRectsKey::markCollector(QWidget* collector) {
    collector->setProperty(kCollectorProperty, true);
}

int NotchInteractiveRectsKey::rectsChangedEvent() {
    static const int type = QEvent::registerEventType();
    return type;
}

std::vector<QRectF> NotchInteractiveRectsKey::collect(const QWidget* root, const QWidget* space) {
    std::vector<QRectF> rects;
    if (root && space)
        collectInto(root, root, space, rects);
    return rects;
}

}  // namespace notch
