#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QAbstractButton>
#include <QProxyStyle>
#include <QPushButton>
#include <QWidget>

#include "ui/widgets/EditorChrome.h"

class QHBoxLayout;

namespace ui {

// The floating bar over an editor canvas: its items in a row 2 apart, 5 in from the ends,
// 40 high on a raised capsule with a hairline and a soft shadow. Always its ideal size. The
// widget keeps room around the capsule for the shadow; `capsuleRect()` is the bar itself.
class CanvasToolbar : public QWidget {
    Q_OBJECT

public:
    explicit CanvasToolbar(QWidget* parent = nullptr);
    void addItem(QWidget* item);
    QRectF capsuleRect() const;
    static constexpr int kShadowRoom = 12;
    static constexpr int kShadowRoomBelow = 18;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* m_row;
};

// A tool of the bar: a symbol and a title, 30 high, 11 in from the ends, on a capsule that
// shows the accent while active and a faint fill while hovered (an active one ignores hover).
class CanvasToolbarButton : public QAbstractButton {
    Q_OBJECT

public:
    CanvasToolbarButton(const std::string& title, std::string systemImage, QWidget* parent = nullptr);
    void setActive(bool active);
    bool isActive() const { return m_active; }
    // A new title and symbol (a play button that turns into pause); the width follows.
    void setTitleAndSymbol(const std::string& title, std::string systemImage);
    const std::string& systemImage() const { return m_symbol; }
    bool isHovered() const { return m_hover.isHovered(); }
    // Its hover, fading in and out over 0.12 s.
    const EditorHoverFade& hover() const { return m_hover; }
    // The capsule's fill now: accent at 0.14 active, primary at 0.07 hovered, else nothing.
    QColor fillColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    std::string m_symbol;
    bool m_active = false;
    EditorHoverFade m_hover;
    EditorPressFeedback m_press;
};

// The bar's prominent action: an accent capsule push button.
class CanvasToolbarPrimaryButton : public QPushButton {
    Q_OBJECT

public:
    explicit CanvasToolbarPrimaryButton(const std::string& title, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The face of a drop-down of the bar: the caller's icon, a title and a chevron, 30 high; the
// menu it opens is the caller's (`setMenu`).
class CanvasToolbarMenuLabel : public QPushButton {
    Q_OBJECT

public:
    using IconPainter = std::function<void(QPainter&, const QRectF&)>;
    CanvasToolbarMenuLabel(const std::string& title, IconPainter icon, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    IconPainter m_icon;
};

// A 1 × 18 separator with 4 free on each side.
class CanvasToolbarDivider : public QWidget {
    Q_OBJECT

public:
    explicit CanvasToolbarDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The text of a hover tip: the title, and a shortcut after two spaces in parentheses.
std::string hoverTipText(const std::string& title, const std::optional<std::string>& shortcut);
// Gives `widget` its hover tip.
void setHoverTip(QWidget* widget, const std::string& title, const std::optional<std::string>& shortcut = std::nullopt);

// The program's style for tips: they show after 350 ms. Installed once at start over the
// style in use.
class EditorTipStyle : public QProxyStyle {
    Q_OBJECT

public:
    static constexpr int kWakeUpDelayMs = 350;
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;
};
void installEditorTipStyle();

}  // namespace ui
