#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QColor>
#include <QGraphicsOpacityEffect>
#include <QToolButton>
#include <QImage>
#include <QWidget>

#include "ui/Motion.h"

namespace studio {

// One row of a side-panel list: a 64 × 40 still (or a dark grey) with the number on a disc of the
// tint at its bottom-left corner, the name with an optional detail chip over a one-line title,
// the duration, and an accessory shown (and clickable) only while the row is selected or
// hovered. A click elsewhere on the row runs `action`; the row never changes the model itself.
// Hovering eases its fill, and an unselected row's accessory, in over 0.12 s (at once under
// reduce motion).
class TimelineListRow : public QWidget {
    Q_OBJECT
public:
    struct Fields {
        int number = 1;
        QColor tint;
        std::string name;
        std::string title;
        std::string duration;
        std::optional<std::string> detail;
        bool isSelected = false;
        std::optional<QImage> still;
    };
    TimelineListRow(Fields fields, std::function<void()> action, QWidget* accessory, QWidget* parent = nullptr);
    const Fields& fields() const { return m_fields; }
    QWidget* accessory() const { return m_accessory; }
    bool showsAccessory() const;
    bool isHovered() const { return m_hovered; }
    // 0 … 1: how far the hover fill is drawn now.
    double hoverAmount() const { return m_hover.value(); }
    // 0 … 1: how far the selected look (accent fill and border) is drawn now.
    double selectionAmount() const;
    ui::MotionAnimation* selectionMotion() const { return m_selection; }
    // A row made anew for an item that was drawn `shown` selected a moment ago (its list was
    // rebuilt) moves from there to its own selection on a spring (response 0.18 s); at once
    // under reduce motion.
    void springSelectionFrom(double shown);
    QSize sizeHint() const override { return {300, 52}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeAccessory();
    void setHovered(bool hovered);
    void showAccessoryAsHovered();
    Fields m_fields;
    std::function<void()> m_action;
    QWidget* m_accessory;
    QGraphicsOpacityEffect* m_accessoryOpacity = nullptr;
    bool m_hovered = false;
    ui::EasedValue m_hover;
    ui::MotionTicker* m_ticker = nullptr;
    ui::MotionAnimation* m_selection;
};

// The round "…" button of a list row's accessory that opens the row's menu at once.
class StudioRowMenuButton : public QToolButton {
    Q_OBJECT
public:
    StudioRowMenuButton(const std::string& help, const std::string& accessibleName, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {26, 26}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace studio
