#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QPainterPath>
#include <QVariantAnimation>
#include <QWidget>

#include "ui/Motion.h"

class QAbstractButton;
class QPainter;

namespace ui {

// The process-wide reduce-motion choice of the kit: with it on, kit views drop their
// animations and the press shrink but keep the dimming.
bool editorReduceMotion();
void setEditorReduceMotion(bool reduce);

// Stands `widget` back to the kit's disabled opacity as a whole while it is disabled, and shows
// it whole again once it is enabled. Call it whenever its enabled state may have changed.
void dimWhileDisabled(QWidget& widget);

// A kit button's press feedback: the label shrinks toward the requested scale (never below
// 0.965) and dims while pressed, eased down in 0.06 s and back more slowly. The widget that
// owns it repaints on `changed`.
class EditorPressFeedback : public QObject {
    Q_OBJECT

public:
    EditorPressFeedback(double pressedScale, QWidget* owner);

    void setPressed(bool pressed);
    bool isPressed() const { return m_pressed; }
    // Presses and releases of `button` drive this, and every change repaints it.
    void follow(QAbstractButton* button);
    // Scales the painter's drawing about `center` and fades it, as the press stands now.
    void applyTo(QPainter& painter, QPointF center) const;
    double scale() const { return m_scale; }
    double opacity() const;

signals:
    void changed();

private:
    double m_pressedScale;
    bool m_pressed = false;
    double m_scale = 1;
    MotionAnimation* m_animation;
};

// A kit widget's hover as a number from 0 to 1 that eases in and out over 0.12 s (the kit's
// quick ease-out), so fills and inks that follow it fade. The owner repaints at each step.
class EditorHoverFade : public QObject {
    Q_OBJECT

public:
    explicit EditorHoverFade(QWidget* owner);

    // `eases` false: the hover shows or goes at once.
    void setHovered(bool hovered, bool eases = true);
    bool isHovered() const { return m_hovered; }
    double value() const;
    MotionAnimation* motion() const { return m_motion; }

private:
    bool m_hovered = false;
    MotionAnimation* m_motion;
};

// Paints a raised surface of the kit (fill with a contact and a soft shadow, a hairline
// border inside the outline, a faint top highlight in the dark) in the rounded rectangle
// `rect` with corners of `cornerRadius` (half its height: a capsule).
void paintEditorSurface(QPainter& painter, const QRectF& rect, double cornerRadius, double shadowRadius,
                        const QWidget* context);

// A one-line window title with an optional detail after it; the title gives way (middle
// elision) before the detail.
class EditorWindowTitle : public QWidget {
    Q_OBJECT

public:
    explicit EditorWindowTitle(QWidget* parent = nullptr);

    void setTitle(std::string title, std::optional<std::string> detail);
    const std::string& title() const { return m_title; }
    const std::optional<std::string>& detail() const { return m_detail; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string m_title;
    std::optional<std::string> m_detail;
};

// A capsule-shaped segmented switch whose selected segment carries a white thumb that slides
// between segments. It never changes the selection itself: a click calls `onSelect`.
class EditorModeSwitch : public QWidget {
    Q_OBJECT

public:
    struct Option {
        std::string id;
        std::string title;
        std::string symbol;
        std::optional<std::string> badge;
        // A segment whose mode isn't available yet is drawn faint and ignores clicks.
        bool isEnabled = true;
    };

    explicit EditorModeSwitch(std::vector<Option> options, QWidget* parent = nullptr);

    std::function<void(const std::string&)> onSelect;
    void setSelection(const std::string& id);
    const std::string& selection() const { return m_selection; }
    // The segment's rectangle in the switch's coordinates.
    QRectF segmentRect(std::size_t index) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    double segmentWidth(std::size_t index) const;
    std::optional<std::size_t> segmentAt(QPointF point) const;

    std::vector<Option> m_options;
    std::string m_selection;
    std::optional<std::size_t> m_pressedSegment;
    EditorPressFeedback m_press;
    MotionAnimation* m_thumb;  // the thumb's left edge
    double m_thumbX = -1;
};

// A small determinate progress ring: a faint track and an accent arc growing clockwise from
// the top, eased over 0.15 s when the progress changes.
class EditorProgressRing : public QWidget {
    Q_OBJECT

public:
    EditorProgressRing(double size, double lineWidth, QWidget* parent = nullptr);

    void setProgress(double progress);
    double progress() const { return m_progress; }
    // The drawn end of the arc (after the ease).
    double shownFraction() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_lineWidth;
    double m_size = 0;
    double m_progress = 0;
    double m_shown = 0;
    QVariantAnimation m_animation;
};

}  // namespace ui
