#pragma once

#include <functional>

#include "notch/view/NotchHoverButton.h"

#include "notch/NotchNotice.h"

namespace notch {

// The capsule button of one notice action. Pressing it runs `onDone` (the notice's dismissal)
// and then the action, so the notice leaves the notch before the action starts its work.
// Always reports its frame as clickable.
class NotchNoticeButton final : public NotchHoverButton {
    Q_OBJECT

public:
    NotchNoticeButton(NotchNotice::Action action, std::function<void()> onDone,
                      QWidget* parent = nullptr);

    const NotchNotice::Action& action() const { return m_action; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int kHeight = 26;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void press();

    NotchNotice::Action m_action;
    std::function<void()> m_onDone;
};

}  // namespace notch
