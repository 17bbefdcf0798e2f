#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QAbstractButton>
#include <QWidget>

#include "ui/Motion.h"
#include "ui/widgets/EditorChrome.h"

namespace ui {

// The editors' on/off switch: a 34 × 20 capsule track with a white knob that slides (a spring
// of 0.26 s; it jumps with reduce motion on). A click anywhere on it flips the value and
// reports it; 0.45 opacity when disabled. The title serves accessibility only.
class EditorSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit EditorSwitch(const std::string& title, QWidget* parent = nullptr);

    std::function<void(bool)> onChange;
    void setOn(bool on);
    bool isOn() const { return isChecked(); }
    // The knob's left edge inside the track (2 off, 16 on once it settles).
    double knobOffset() const { return m_knob; }
    QSize sizeHint() const override { return {34, 20}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void nextCheckState() override;

private:
    void moveKnob();
    bool m_hovered = false;
    double m_knob = 2;
    MotionAnimation* m_motion;  // the knob's left edge, on the switch's spring
};

// An inspector row: the title on the left, a switch on the right.
class InspectorSwitch : public QWidget {
    Q_OBJECT
public:
    InspectorSwitch(const std::string& title, bool isOn, QWidget* parent = nullptr);
    EditorSwitch* control() const { return m_switch; }

private:
    EditorSwitch* m_switch;
};

// The full-width text-and-symbol button of inspector panels: plain, prominent (accent) or
// destructive (red label), 32 high on a soft rounded fill that deepens on hover and press.
class EditorSoftButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Role { normal, destructive };
    EditorSoftButton(const std::string& title, const std::string& symbol, Role role = Role::normal,
                     bool isProminent = false, QWidget* parent = nullptr);
    // The fill's opacity now: a base for the look plus 0.07 pressed or 0.04 hovered.
    double fillOpacity() const;
    QColor labelColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::string m_symbol;
    Role m_role;
    bool m_isProminent;
    EditorHoverFade m_hover;
    MotionAnimation* m_down;  // 0 … 1, eased over 0.1 s as the button goes down and up
};

// A small symbol-only button (26 × 24) with a tooltip; a hover fill only while enabled.
class EditorIconButton : public QAbstractButton {
    Q_OBJECT
public:
    EditorIconButton(const std::string& symbol, const std::string& help, QWidget* parent = nullptr);
    bool showsHoverFill() const { return m_hover.isHovered() && isEnabled(); }
    QSize sizeHint() const override { return {26, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::string m_symbol;
    EditorHoverFade m_hover;
    EditorPressFeedback m_press;
};

// One tile of a row of exclusive choices: a glyph over a short title, 56 high, outlined when
// selected; a tint colours the glyph in both states.
class ChoiceTile : public QAbstractButton {
    Q_OBJECT
public:
    ChoiceTile(const std::string& title, const std::string& symbol, bool isSelected,
               std::optional<QColor> tint = std::nullopt, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    // base (0.07 dark, 0.045 light) + 0.06 selected, else 0.04 hovered.
    double fillOpacity() const;
    QSize sizeHint() const override { return {72, 56}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::string m_symbol;
    bool m_selected;
    std::optional<QColor> m_tint;
    EditorHoverFade m_hover;
    EditorPressFeedback m_press;
};

}  // namespace ui
