#pragma once

#include <QAbstractButton>

class QVariantAnimation;

namespace notch {

// A notch button whose look follows the pointer: hoverProgress() eases from 0 (at rest) to 1
// (under the pointer) with the quick ease, and back when the pointer leaves; every step
// repaints. The button reports its frame as clickable to the notch's interactive rectangles.
// Tab reaches it while its sheet has the keyboard; Space or Return presses it.
class NotchHoverButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit NotchHoverButton(QWidget* parent = nullptr);

    // The focus ring's corner on a capsule or round button (held to half its height).
    static constexpr double kCapsuleRing = 100;

    bool isHovered() const { return m_isHovered; }
    // Where the hover ease stands: 0 at rest, 1 under the pointer.
    double hoverProgress() const { return m_hoverProgress; }

signals:
    // Every step of the hover ease, after the button's own repaint.
    void hoverProgressChanged();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHovered(bool hovered);

    bool m_isHovered = false;
    double m_hoverProgress = 0;
    QVariantAnimation* m_hoverAnimation;
};

}  // namespace notch
