#pragma once

#include <QRect>
#include <QWidget>
#include <functional>
#include <vector>

#include "ui/PartlyShownWindow.h"

namespace foundation {
class Clock;
class Scheduler;
}  // namespace foundation

namespace platform {
class WindowShape;
}

namespace preview {

class PreviewCards;
class PreviewWindowView;
class ScreenshotPreviewStack;

// Hosts the card stack in the panel and decides which points of the panel take the mouse:
// only those within 3 points of a rectangle the cards reported to the stack; every other
// click falls through to the windows below. Fills its parent; has no size of its own.
class PassthroughPreviewHostingView final : public QWidget {
    Q_OBJECT

public:
    // How far around a reported rectangle the pointer still reaches the card.
    static constexpr double kHitSlop = 3;

    PassthroughPreviewHostingView(const ScreenshotPreviewStack& stack, QWidget* parent);

    // Takes ownership of the root view and makes it fill this view.
    void setRootView(QWidget* root);
    QWidget* rootView() const { return m_root; }

    // Whether a point (this view's coordinates) takes the mouse.
    bool hitTest(QPointF point) const;
    // The areas that take the mouse, grown by the slop and rounded outward to whole pixels.
    std::vector<QRect> inputRegion() const;

    QSize sizeHint() const override { return {-1, -1}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    const ScreenshotPreviewStack& m_stack;
    QWidget* m_root = nullptr;
};

// The preview cards' window: frameless, above ordinary windows on every desktop, as large as
// the usable area of one screen. It never takes the keyboard from the application the user
// works in (a capture must not steal the focus); Space and Escape reach the stack through the
// desktop-wide key monitor, and through the panel's own key handling where something sends
// keys to it. Translucent under a compositing manager; without one it is shaped to the cards
// it draws. The window system sends it only the pointer events inside the reported card areas
// (an input shape). A still capture takes the panel off the screen only when the grab meets
// the cards it shows (their window shape, or under a compositor the cards with their shadows).
// Main thread only.
class PreviewPanel final : public QWidget, public ui::PartlyShownWindow {
    Q_OBJECT

public:
    // Every reference must outlive the panel. `onRequestClose` runs when the last card is gone.
    PreviewPanel(PreviewCards& cards, platform::WindowShape& windowShape,
                 const foundation::Clock& clock, foundation::Scheduler& scheduler,
                 std::function<void()> onRequestClose, const QRect& initialFrame);
    ~PreviewPanel() override;

    PassthroughPreviewHostingView* hostingView() const { return m_hosting; }
    PreviewWindowView* windowView() const { return m_view; }
    bool isTranslucent() const { return m_translucent; }

    // ui::PartlyShownWindow: the cards being drawn, each with the room for its shadow;
    // nothing while the stack is collapsed or empty.
    QRegion shownRegion() const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyInputRegion();
    void applyMask();
    bool belongsToPanel(const QObject* object) const;

    platform::WindowShape& m_windowShape;
    PassthroughPreviewHostingView* m_hosting = nullptr;
    PreviewWindowView* m_view = nullptr;
    bool m_translucent = true;
};

}  // namespace preview
