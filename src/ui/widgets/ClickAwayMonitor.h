#pragma once

#include <functional>

#include <QPointer>
#include <QWidget>

#include "ui/widgets/EditorEventHub.h"

namespace ui {

// Tells its owner when the user presses the left or right button anywhere in the program
// outside a watched widget: in the same window beyond the widget's rectangle (its right and
// bottom edges lie outside), in another window, or anywhere while the widget is hidden. Told
// before the press is delivered; the press still reaches its target. Watches only while active.
// Main thread only.
class ClickAwayMonitor : public QObject, private EditorPressWatcher {
    Q_OBJECT

public:
    // Lives as long as `view` (its parent).
    explicit ClickAwayMonitor(QWidget& view);
    ~ClickAwayMonitor() override;

    // The owner may replace the closure at any time; the latest one is called.
    std::function<void()> onClickAway;

    bool isActive() const { return m_isActive; }
    void setActive(bool active);

    // Whether a press at `globalPosition`, sent to `receiver`, lies outside `view`.
    static bool isOutside(const QWidget* view, const QWidget* receiver, QPointF globalPosition);

private:
    void pressSeen(const QMouseEvent& event, QWidget* receiver) override;

    QPointer<QWidget> m_view;
    bool m_isActive = false;
};

}  // namespace ui
