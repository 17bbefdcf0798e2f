#pragma once

#include <optional>
#include <string>

#include <QAbstractButton>

namespace ui {
class MotionAnimation;
}  // namespace ui

namespace studio {

// A button of the side panel that knows whether the pointer is over it.
class StudioHoverButton : public QAbstractButton {
    Q_OBJECT
public:
    // Tab reaches it; a click leaves the keyboard where it was, as the kit's buttons do (a
    // row that opens a page goes with the page, and the focus would move on to the next
    // control with its frame).
    explicit StudioHoverButton(QWidget* parent = nullptr);
    bool isHovered() const { return m_hovered; }
    // How far the hover look has come, 0 to 1: it eases in and out over 0.12 s.
    double hoverAmount() const;
    ui::MotionAnimation* hoverMotion() const { return m_hover; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_hovered = false;
    ui::MotionAnimation* m_hover;
};

// The row of a page inside the side panel: the symbol, the title, the summary when there is
// one, and a chevron; a click opens the page.
class StudioPageRow : public StudioHoverButton {
    Q_OBJECT
public:
    StudioPageRow(const std::string& title, const std::string& symbol, std::optional<std::string> summary,
                  QWidget* parent = nullptr);
    const std::optional<std::string>& summary() const { return m_summary; }
    QSize sizeHint() const override { return {300, 40}; }
    // The row takes the panel's width, however narrow: its title and summary are cut to fit.
    QSize minimumSizeHint() const override { return {0, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string m_symbol;
    std::optional<std::string> m_summary;
};

}  // namespace studio
