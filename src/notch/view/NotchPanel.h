#pragma once

#include <utility>

#include <QWidget>

class QInputEvent;
class QKeyEvent;

#include "notch/NotchPanelControl.h"
#include "notch/view/NotchShellView.h"

namespace foundation {
class Clock;
}

namespace platform {
class WindowShape;
}

namespace notch {

class NotchHostingView;

// The real notch panel: a frameless, always-on-top tool window on every desktop that does not
// take the keyboard until the presenter makes it key (a sheet is open). Under a compositing
// manager it is translucent; without one it is an opaque window shaped to the notch outline.
// It takes the mouse only inside the interactive rectangles (an input shape that follows them),
// reports Escape and, while asked to, mouse-downs to its delegate, and always draws dark.
class NotchPanel final : public QWidget, public NotchPanelControl {
    Q_OBJECT

public:
    // Every reference must outlive the panel.
    NotchPanel(NotchState& state, NotchPanelDelegate& delegate, platform::WindowShape& windowShape,
               NotchShellView::Actions actions, const foundation::Clock& clock);
    ~NotchPanel() override;

    // NotchPanelControl
    QRectF frame() const override;
    void setFrame(const QRectF& frame) override;
    bool isVisible() const override { return QWidget::isVisible(); }
    void orderFrontRegardless() override;
    void orderOut() override;
    void makeKeyWindow() override;
    void setWatchesOutsideClicks(bool watches) override;
    QWidget* window() override { return this; }

    NotchHostingView* hostingView() const { return m_hosting; }
    NotchShellView* shellView() const { return m_shell; }
    // Drawn with translucent margins (a compositor ran when the panel was made).
    bool isTranslucent() const { return m_translucent; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void applyInputRegion();
    void applyOutlineMask();
    bool belongsToPanel(const QObject* object) const;
    bool handleKeyPress(QObject* watched, QKeyEvent* event);
    bool isFirstDelivery(const QInputEvent* event);
    void reportDeactivation();

    NotchState& m_state;
    NotchPanelDelegate& m_delegate;
    platform::WindowShape& m_windowShape;
    NotchHostingView* m_hosting = nullptr;
    NotchShellView* m_shell = nullptr;
    bool m_translucent = true;
    bool m_watchesOutsideClicks = false;
    std::pair<int, quint64> m_lastInputEvent{0, 0};  // (type, timestamp) last answered
};

// A factory for the presenter that makes real panels with these services.
NotchPanelFactory makeNotchPanelFactory(platform::WindowShape& windowShape,
                                        NotchShellView::Actions actions,
                                        const foundation::Clock& clock);

}  // namespace notch
