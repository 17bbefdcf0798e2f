#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "ui/widgets/EditorKitLogic.h"
#include "ui/widgets/InspectorContext.h"

class QLabel;
class QLineEdit;
class QSlider;

namespace ui {

class ClickAwayMonitor;
class InterfaceLabel;
class TextRoll;
class MotionAnimation;

// A value read-out the user can edit in place: a click starts typing (the field starts with
// the number shown), Return, a press anywhere outside it or leaving the field commits once,
// Escape commits nothing; a double click resets instead. The owner reads the typed text.
class TypableValue : public QWidget {
    Q_OBJECT
public:
    TypableValue(bool boxed, std::optional<int> width, QWidget* parent = nullptr);
    ~TypableValue() override;

    std::function<void()> onReset;
    std::function<void(const std::string&)> onCommit;
    // `rolls`: the new text's digits roll in over the old ones (a change made in a glide).
    void setText(const std::string& text, bool rolls = false);
    const std::string& text() const { return m_text; }
    bool isEditing() const { return m_editor != nullptr; }
    void setSecondary(bool secondary) {
        m_secondary = secondary;
        update();
    }
    QLineEdit* editor() const { return m_editor; }
    // While a bare read-out is edited: its box, drawn over its parent 4 beyond it on the left and
    // right and 2 above and below.
    QWidget* editOutline() const { return m_outline; }
    // The text as drawn: whole while it fits the width at no less than 0.8 of the font's size,
    // else shortened with an ellipsis at that size.
    QString shownText() const { return fitted().text; }
    // The width a box needs to show `text` whole, at the least size it shrinks to.
    int boxWidthFor(const std::string& text) const;
    // A box's width (the width given at construction until changed).
    std::optional<int> boxWidth() const { return m_width; }
    void setBoxWidth(int width);
    void beginEditing();
    void commitEditing();
    void cancelEditing();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Fitted {
        QString text;
        double scale = 1;  // of the font, 0.8 to 1
    };
    Fitted fitted() const;
    void endEditing();
    bool m_boxed;
    QPointer<QWidget> m_outline;
    bool m_secondary = false;
    std::optional<int> m_width;
    std::string m_text;
    QLineEdit* m_editor = nullptr;
    QTimer m_singleClick;  // a single click waits to be sure it is not a double click
    bool m_releaseEndsDoubleClick = false;
    ClickAwayMonitor* m_clickAway;  // active exactly while editing
    TextRoll* m_roll;               // the read-out as it rolls to a new text
};

// The numeric slider of the inspectors: a title, a typable read-out and a track. Inside an
// inspector card it draws its own track (larger in a group card, stacked), elsewhere it uses
// the system slider under a titled row. Every user edit (drag, click, typed value, reset) is
// bracketed by one `onChange` before the first change and one `onEnded` after the last.
class RichSlider : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::string title;
        SliderRange range;
        double defaultValue = 0;
        SliderFormatter valueText;
        std::optional<double> fillOrigin;
    };
    RichSlider(Options options, double value, const InspectorContext& context, QWidget* parent = nullptr);

    std::function<void()> onChange;
    std::function<void()> onEnded;
    // The bound value: the slider writes through this and reads back what the owner passes.
    std::function<void(double)> setValueBinding;

    double value() const { return m_value; }
    // The value the knob shows now: the value, or on its way there after a reset.
    double shownValue() const;
    void setValue(double value);
    bool isCardForm() const { return m_cardForm; }
    bool isDragging() const { return m_dragging; }
    TypableValue* readout() const { return m_readout; }
    QWidget* track() const { return m_track; }
    void reset();
    void commitTyped(const std::string& text);
    // One step of a twentieth of the range up (`direction` +1) or down (−1), the keys' and a
    // screen reader's: in the card form an edit of its own.
    void step(int direction);
    const std::string& title() const { return m_options.title; }
    SliderRange range() const { return m_options.range; }
    // What a screen reader says for the value ("35 percent", or the formatter's text).
    std::string accessibleValue() const;
    // The card track's geometry.
    double knobDiameter() const { return m_context.inGroupCard ? 16 : 13; }
    double trackThickness() const { return m_context.inGroupCard ? 4 : 3; }

    // The track's drag, in its own coordinates (also a plain click).
    void trackPressed(double x);
    void trackMoved(double x);
    void trackReleased();

protected:
    void changeEvent(QEvent* event) override;

private:
    void write(double value);
    void refreshText();
    void showValue();
    Options m_options;
    InspectorContext m_context;
    bool m_cardForm;
    double m_value;
    bool m_dragging = false;
    bool m_resetting = false;
    MotionAnimation* m_shown = nullptr;
    TypableValue* m_readout = nullptr;
    QWidget* m_track = nullptr;
    QSlider* m_system = nullptr;
    InterfaceLabel* m_title = nullptr;
};

}  // namespace ui
