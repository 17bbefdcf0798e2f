#pragma once

#include <string>

#include <QAbstractButton>

#include "ui/widgets/EditorChrome.h"

namespace ui {

// A symbol in a circle that tints on hover and press: the zoom steps and shortcuts button over
// the canvas, and the inspectors' small icon buttons (clear, remove). Clicks count only inside
// the circle; no focus ring; `help` is the tooltip and the accessible name.
class EditorCircleButton : public QAbstractButton {
    Q_OBJECT

public:
    struct Style {
        int diameter = 24;
        double symbolSize = 9;       // the symbol's box, in points
        double pressedScale = 1;     // the kit's press shrink (1: none)
        double hoverTint = 0.08;     // primary fill while hovered (enabled only)
        double pressedTint = 0.08;   // primary fill while pressed (enabled only; 0: the hover's)
        double inkOpacity = 1;       // primary ink when enabled
        double disabledInk = 0.3;    // primary ink when disabled
        bool secondaryAtRest = false;  // secondary ink unless hovered or pressed
        double disabledOpacity = 1;  // the whole button when disabled
        bool easesHover = false;     // the hover tint comes and goes over 0.12 s, easing out
    };
    // A zoom step: 26 wide, bold 10.5 symbol, primary at 0.75 (0.3 disabled), a 0.08 hover tint
    // easing in and out, nothing of its own while pressed.
    static Style zoomStepStyle();
    // An inspector icon button: 24 wide, bold 9 symbol, secondary at rest, primary hovered or
    // pressed, tints 0.08 and 0.12, the whole button at 0.4 when disabled.
    static Style inspectorIconStyle();

    EditorCircleButton(std::string symbol, const std::string& help, Style style, QWidget* parent = nullptr);

    bool isHovered() const { return m_hover.isHovered(); }
    // The primary fill's opacity behind the symbol now.
    double tintOpacity() const;
    MotionAnimation* hoverMotion() const { return m_hover.motion(); }
    QColor inkColor() const;
    QSize sizeHint() const override { return {m_style.diameter, m_style.diameter}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    std::string m_symbol;
    Style m_style;
    EditorHoverFade m_hover;
    EditorPressFeedback m_press;
};

// An inspector icon button with the "xmark" symbol: the clear button at the end of a row.
EditorCircleButton* makeInspectorClearButton(const std::string& help, QWidget* parent = nullptr);

}  // namespace ui
