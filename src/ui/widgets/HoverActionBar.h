#pragma once

#include <optional>
#include <string>

#include <QAbstractButton>
#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

class QHBoxLayout;
class QPainter;

namespace ui {

// One button of a card's hover bar: a bold symbol and an optional title in a 26-high capsule
// (28 × 26 without a title). A plain button shows a faint white capsule while hovered; a
// primary one is a white capsule with a dark label. It shrinks to 0.94 while pressed.
// `help` is the tooltip, and the accessible name when there is no title.
class HoverActionButton : public QAbstractButton {
    Q_OBJECT

public:
    HoverActionButton(std::optional<std::string> title, std::string systemImage, bool isPrimary,
                      const std::string& help, QWidget* parent = nullptr);

    const std::string& systemImage() const { return m_systemImage; }
    bool isPrimary() const { return m_isPrimary; }
    bool isHovered() const { return m_hovered; }
    // The white fill's opacity as it stands (it fades with the hover).
    double fillOpacity() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    std::string m_systemImage;
    bool m_isPrimary;
    bool m_hovered = false;
    double m_hover = 0;  // 0…1, eased over 0.12 s
    double m_scale = 1;
    QVariantAnimation m_hoverFade;
    QVariantAnimation m_press;
};

// A thin separator between groups of a hover bar: 1 × 14, 2 points free on each side.
class HoverActionDivider : public QWidget {
    Q_OBJECT

public:
    explicit HoverActionDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The ultra-thin frosted material under the dark capsules over a card's picture, standing in as
// a faint white veil (nothing behind a widget is blurred on X11).
inline const QColor kUltraThinMaterialVeil = QColor::fromRgbF(1, 1, 1, 0.06F);

// The dark capsule that holds a card's hover buttons in a row, 3 points in, always as large as
// its content. Dark in every appearance.
class HoverActionBar : public QWidget {
    Q_OBJECT

public:
    explicit HoverActionBar(QWidget* parent = nullptr);
    void addItem(QWidget* item);
    QHBoxLayout* row() const { return m_row; }
    // Its soft shadow (black at 35 %, radius 8, 3 down), painted by the card under the bar.
    static void paintShadow(QPainter& painter, const QRectF& barRect);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* m_row;
};

// The darkening under a hovered card's bar: clear over the upper 35 %, black at 50 % at the
// bottom edge. Drawn only: it never takes a click.
void paintHoverActionShade(QPainter& painter, const QRectF& rect);

}  // namespace ui
