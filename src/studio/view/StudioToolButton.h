#pragma once

#include <string>

#include <QAbstractButton>

#include "ui/Motion.h"

namespace studio {

// A small toggle of the Studio's editing tools: an icon alone while off, a filled pill with the
// icon and the title while on. The pill's width, the title's fade and the colours follow the
// button's own spring (response 0.15 s), whatever animation the caller changes the tool in; at
// once under reduce motion. It only reports clicks (`clicked`, also when it is already on);
// which tool is on is the caller's, set with `setOn`. The tip is "Title  (Shortcut)";
// accessibility reads the title and whether it is selected. Main thread.
class StudioToolButton final : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int height = 28;
    static constexpr int minimumWidth = 32;
    static constexpr int padding = 11;
    static constexpr int iconSize = 12;
    static constexpr int spacing = 5;
    static constexpr ui::SpringCurve spring{0.15, 0.85, 0.0};

    StudioToolButton(std::string systemImage, std::string title, std::string shortcut, QWidget* parent = nullptr);
    ~StudioToolButton() override;

    void setOn(bool on);
    [[nodiscard]] bool isOn() const { return m_on; }
    [[nodiscard]] bool isHovered() const { return m_hovered; }
    // 0 off … 1 on, as drawn now.
    [[nodiscard]] double onAmount() const;
    [[nodiscard]] bool isAnimating() const;
    // The drawn colours now: the icon's and the capsule's.
    [[nodiscard]] QColor foregroundColor() const;
    [[nodiscard]] QColor fillColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    // The caller decides what is on: a click never flips the button.
    void nextCheckState() override {}

private:
    [[nodiscard]] int onWidth() const;

    std::string m_symbol;
    std::string m_title;
    bool m_on = false;
    bool m_hovered = false;
    ui::SpringValue m_amount;
    ui::MotionTicker* m_ticker = nullptr;
};

}  // namespace studio
