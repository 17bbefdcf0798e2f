#pragma once

#include <vector>

#include <QRect>
#include <QWidget>

namespace notch {

class NotchState;

// The notch panel's content view: it fills the panel, hosts the root view, and decides which
// of its points take the mouse: only those inside NotchState::interactiveRects, each grown by
// 2 points. Everything else belongs to the windows below.
class NotchHostingView final : public QWidget {
    Q_OBJECT

public:
    // How far around each reported rectangle the mouse still counts as inside it.
    static constexpr double kHitSlop = 2;

    NotchHostingView(const NotchState& state, QWidget* parent = nullptr);

    // Makes `root` the hosted view, filling this one; takes ownership.
    void setRootView(QWidget* root);
    QWidget* rootView() const { return m_root; }

    // Whether a point in this view's coordinates takes the mouse.
    bool acceptsMouse(const QPointF& point) const;
    // The rectangles that take the mouse, grown and widened to whole pixels, in this view's
    // coordinates: the window's input region.
    std::vector<QRect> inputRegion() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    const NotchState& m_state;
    QWidget* m_root = nullptr;
};

}  // namespace notch
