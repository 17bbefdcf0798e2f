#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QAbstractButton>
#include <QTimer>
#include <QWidget>

#include "annotation/engine/AnnotationSwatch.h"
#include "ui/Motion.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/InspectorContext.h"

class QLabel;

namespace ui {
class EditorSoftButton;
class InspectorMenuRow;
}  // namespace ui

namespace annotation {

class AnnotationEditorModel;
class CardRowTitle;

// The digits of a step preview: 15, or 12 above 99. Black on a light swatch (luminance above
// 0.68), white otherwise.
double stepPreviewFontSize(std::int64_t number);
QColor stepPreviewTextColor(const AnnotationSwatch& swatch);
// "Renumber 1–5" for five badges.
std::string renumberTitle(std::int64_t badgeCount);
// The renumber block is offered for two or more badges that are not numbered 1, 2, 3… in order.
bool offersRenumber(std::int64_t badgeCount, bool inOrder);

// The next step badge (or the selected one) as it will look: a 34 × 34 disc in the swatch's
// colour, its contrast ring and the number.
class StepPreview : public QWidget {
    Q_OBJECT

public:
    // A new number rolls in from below while the old one leaves upward, on a spring (response
    // 0.2 s, damping fraction 0.85); at once with reduce motion or while hidden.
    static constexpr ui::SpringCurve kRollSpring{0.2, 0.85, 0.0};

    explicit StepPreview(QWidget* parent = nullptr);
    void set(std::int64_t number, const AnnotationSwatch& swatch);
    std::int64_t number() const { return m_number; }
    const AnnotationSwatch& swatch() const { return m_swatch; }
    QSize sizeHint() const override { return {34, 34}; }
    // How far the roll to the current number has come: 0 just changed, 1 at rest.
    double rollProgress() const { return m_roll.value(); }
    // Advances the roll by `seconds` (the frame timer's step; tests call it directly).
    void stepMotion(double seconds);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::int64_t m_number = 1;
    std::int64_t m_previous = 1;
    AnnotationSwatch m_swatch = AnnotationSwatch::defaultRed();
    ui::SpringValue m_roll{1};
    QTimer m_tick;
};

// One half of the stepper: a bold symbol on a 34 × 28 capsule that tints while hovered.
class StepButton : public QAbstractButton {
    Q_OBJECT

public:
    StepButton(std::string symbol, const std::string& help, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {34, 28}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::string m_symbol;
    bool m_hovered = false;
    ui::EditorPressFeedback m_press{0.9, this};
};

// The numbered-step rows of the style panel: "Next number" (or "Number" for the one selected
// badge) with its preview, the stepper and "Reset", then the badge size. Every action tells
// the owner first through `onEditorAction`. Follows the model while it lives.
class StepControls : public QWidget {
    Q_OBJECT

public:
    StepControls(AnnotationEditorModel& model, std::function<void()> onEditorAction,
                 const ui::InspectorContext& context, QWidget* parent = nullptr);

    CardRowTitle* numberTitle() const { return m_title; }
    StepPreview* preview() const { return m_preview; }
    StepButton* minusButton() const { return m_minus; }
    StepButton* plusButton() const { return m_plus; }
    QAbstractButton* resetButton() const { return m_reset; }
    ui::InspectorMenuRow* sizeRow() const { return m_size; }
    void refresh();

private:
    AnnotationEditorModel& m_model;
    std::function<void()> m_onEditorAction;
    CardRowTitle* m_title;
    StepPreview* m_preview;
    StepButton* m_minus;
    StepButton* m_plus;
    QAbstractButton* m_reset;
    ui::InspectorMenuRow* m_size;
};

// Below the card: "Renumber 1–n" and its note. Shown only while `offersRenumber`.
class StepRenumberBlock : public QWidget {
    Q_OBJECT

public:
    StepRenumberBlock(AnnotationEditorModel& model, std::function<void()> onEditorAction,
                      QWidget* parent = nullptr);
    ui::EditorSoftButton* button() const { return m_button; }

private:
    ui::EditorSoftButton* m_button;
};

// Exactly one mark is selected and it is a step badge.
bool isStepBadgeSelected(const AnnotationEditorModel& model);

}  // namespace annotation
