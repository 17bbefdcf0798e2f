#pragma once

#include <functional>

#include <QAbstractButton>

#include "notch/NotchNotice.h"

class QVariantAnimation;

namespace notch {

// The capsule button of one notice action. Pressing it runs `onDone` (the notice's dismissal)
// and then the action, so the notice leaves the notch before the action starts its work.
// Always reports its frame as clickable.
class NotchNoticeButton final : public QAbstractButton {
    Q_OBJECT

public:
    NotchNoticeButton(NotchNotice::Action action, std::function<void()> onDone,
                      QWidget* parent = nullptr);

    const NotchNotice::Action& action() const { return m_action; }
    bool isHovered() const { return m_isHovered; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int kHeight = 26;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void press();
    void setHovered(bool hovered);

    NotchNotice::Action m_action;
    std::function<void()> m_onDone;
    bool m_isHovered = false;
    double m_hoverProgress = 0;
    QVariantAnimation* m_hoverAnimation = nullptr;
};

}  // namespace notch
