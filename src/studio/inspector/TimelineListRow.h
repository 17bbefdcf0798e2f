#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QColor>
#include <QToolButton>
#include <QImage>
#include <QWidget>

namespace studio {

// One row of a side-panel list: a still with a numbered badge in the tint, the name with an
// optional detail chip, a subtitle, the duration, and an accessory shown (and clickable) only
// while the row is selected or hovered. A click elsewhere on the row runs `action`. With
// `accessoryOnlyWhenSelected` the accessory shows on the selected row alone, in the place of
// the duration.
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
        bool accessoryOnlyWhenSelected = false;
    };
    TimelineListRow(Fields fields, std::function<void()> action, QWidget* accessory, QWidget* parent = nullptr);
    const Fields& fields() const { return m_fields; }
    QWidget* accessory() const { return m_accessory; }
    bool showsAccessory() const;
    QSize sizeHint() const override { return {300, 52}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeAccessory();
    Fields m_fields;
    std::function<void()> m_action;
    QWidget* m_accessory;
    bool m_hovered = false;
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
