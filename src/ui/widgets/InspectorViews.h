#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/InspectorContext.h"

class QAbstractButton;
class QBoxLayout;
class QLabel;
class QPainter;
class QVBoxLayout;

namespace ui {

struct ColorToken;

// A label whose plain text in a font of a fractional size (11.5) is drawn at that size; a
// label's own drawing would round it to a whole one. Its colour is its palette's, as any label's.
// Given a minimum scale, a one-line text too wide for the label shrinks down to that share of
// its size before it is cut with an ellipsis.
class InterfaceLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    void setMinimumScale(double scale);
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_minimumScale = 1;
};

// A label in one of the kit's text colours, resolved again whenever it is shown (the window
// it lands in decides light or dark) and whenever its palette or style changes under it (a
// switch of appearance, a style sheet applied again above it). Fractional sizes as
// `InterfaceLabel`.
class TokenLabel : public InterfaceLabel {
    Q_OBJECT
public:
    TokenLabel(const QString& text, const ColorToken& color, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    const ColorToken& m_color;
};

// The heading of an inspector group: the title (a small caption, or the larger heading) and
// an optional accessory on the right; at least 20 high.
class InspectorHeading : public QWidget {
    Q_OBJECT
public:
    InspectorHeading(const std::string& title, bool isCaption, QWidget* accessory, QWidget* parent = nullptr);
    QLabel* titleLabel() const { return m_title; }

private:
    QLabel* m_title;
};

// A plain row label (12.5) and a wrapping footnote (11, tertiary).
QLabel* makeInspectorLabel(const std::string& text, QWidget* parent);
QLabel* makeInspectorNote(const std::string& text, QWidget* parent);

// A flexible space of at least `minLength` between the items before and after it in `row`:
// the row's spacing stands on both sides of it, as between any two items, so the narrowest gap
// is spacing + minLength + spacing. Set the row's spacing first.
void addFlexibleSpace(QBoxLayout* row, double minLength);

// A row label with a "Shuffle" capsule button on the right (at least 8 between them).
class InspectorShuffleLabel : public QWidget {
    Q_OBJECT
public:
    InspectorShuffleLabel(const std::string& text, const std::string& help, std::function<void()> action,
                          QWidget* parent = nullptr);
    QAbstractButton* button() const { return m_button; }

private:
    QAbstractButton* m_button;
};

// A soft single-line text field: 36 high, a faint rounded fill, an accent border while focused.
class EditorSoftTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit EditorSoftTextField(const std::string& prompt, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

// A titled group of inspector controls. Inside the sidebar (card form) it is a section with a
// hairline above it; a title that repeats the section drops its heading and hands its
// accessory to the panel header; it hides while a page is open unless it is inside that page.
// Its controls are made with `childContext()`.
class InspectorGroup : public QWidget {
    Q_OBJECT
public:
    InspectorGroup(const std::string& title, const InspectorContext& context, QWidget* accessory = nullptr,
                   QWidget* parent = nullptr);

    void addWidget(QWidget* widget);
    const InspectorContext& childContext() const { return m_childContext; }
    bool repeatsSection() const { return m_repeats; }
    InspectorHeading* heading() const { return m_heading; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void followOpenPage();

    InspectorContext m_context;
    InspectorContext m_childContext;
    bool m_repeats = false;
    InspectorHeading* m_heading = nullptr;
    QVBoxLayout* m_stack = nullptr;
};

// A hairline between groups outside the sidebar (16 above and below); nothing inside it.
class InspectorDivider : public QWidget {
    Q_OBJECT
public:
    explicit InspectorDivider(const InspectorContext& context, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_asCards;
};

// Rows on one rounded card, separated by hairlines (none inside a group card, where the card
// draws no fill and no side margins either). Rows are made with `childContext()`.
class InspectorCard : public QWidget {
    Q_OBJECT
public:
    explicit InspectorCard(const InspectorContext& context, QWidget* parent = nullptr);

    void addRow(QWidget* row);
    const InspectorContext& childContext() const { return m_childContext; }
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    // The hairlines drawn, in the card's coordinates.
    std::vector<QRect> hairlines() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    InspectorContext m_context;
    InspectorContext m_childContext;
    std::vector<QWidget*> m_rows;
    QVBoxLayout* m_stack = nullptr;
};

// One page of an inspector: its content marked as inside a page.
class InspectorPage : public QWidget {
    Q_OBJECT
public:
    InspectorPage(std::string id, std::string title, std::string symbol, std::optional<std::string> summary,
                  const InspectorContext& context, QWidget* parent = nullptr);
    void addWidget(QWidget* widget);
    const InspectorContext& childContext() const { return m_childContext; }
    const std::string& id() const { return m_id; }
    const std::string& title() const { return m_title; }
    const std::string& symbol() const { return m_symbol; }
    const std::optional<std::string>& summary() const { return m_summary; }

private:
    std::string m_id, m_title, m_symbol;
    std::optional<std::string> m_summary;
    InspectorContext m_childContext;
    QVBoxLayout* m_stack = nullptr;
};

// The kit's chip row for one choice among a few; it never changes the selection itself. The
// chosen chip's fill glides to a newly chosen one on a spring; a hovered chip's tint fades in;
// a pressed chip shrinks.
class LookChips : public QWidget {
    Q_OBJECT
public:
    LookChips(std::vector<std::string> titles, int selected, bool isCompact, QWidget* parent = nullptr);
    std::function<void(int)> onSelect;
    void setSelected(int index);
    // The spring the chosen fill glides to a new chip on (the kit's 0.3 s, 0.82 unless set).
    void setSelectionSpring(SpringCurve spring) { m_spring = spring; }
    bool isCompact() const { return m_isCompact; }
    int selected() const { return m_selected; }
    const std::vector<std::string>& titles() const { return m_titles; }
    // Chips share the width offered instead of keeping their natural size.
    void setStretches(bool stretches);
    // A small picture over each chip's title, in a 14 × 14 frame: the accent on the chosen chip,
    // the secondary text colour on the others.
    using GlyphPainter = std::function<void(QPainter&, int index, const QRectF& frame, const QColor& color)>;
    void setGlyph(GlyphPainter glyph);
    QRectF chipRect(int index) const;
    // Where the chosen chip's fill is drawn now (empty without a choice).
    QRectF selectionRect() const;
    MotionAnimation* selectionMotion() const { return m_slide; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    double naturalWidth(int index) const;
    double chipHeight() const;
    int chipAt(QPointF point) const;
    void setHoveredChip(int index);
    std::vector<std::string> m_titles;
    int m_selected;
    bool m_isCompact;
    bool m_stretches = false;
    GlyphPainter m_glyph;
    MotionAnimation* m_slide;  // the chosen fill's place, as a chip index (fractional while it glides)
    SpringCurve m_spring{0.3, 0.82, 0};
    int m_hoveredChip = -1;
    EditorHoverFade m_hover;
    int m_pressedChip = -1;
    EditorPressFeedback m_press;
};

// A single-choice picker as a full-width chip row; compact chips from five options on.
class PillPicker : public LookChips {
    Q_OBJECT
public:
    PillPicker(std::vector<std::string> titles, int selected, QWidget* parent = nullptr);
};

// A titled row choosing one of a few options with chips: beside the title when they fit,
// under it when they don't.
class InspectorMenuRow : public QWidget {
    Q_OBJECT
public:
    InspectorMenuRow(const std::string& title, std::vector<std::string> options, int selected,
                     QWidget* parent = nullptr);
    LookChips* chips() const { return m_chips; }
    bool isStacked() const { return m_stacked; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(int width);
    QLabel* m_title;
    LookChips* m_chips;
    QBoxLayout* m_layout;
    bool m_stacked = false;
};

}  // namespace ui
