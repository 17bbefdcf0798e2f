#pragma once

#include <QRectF>
#include <QWidget>
#include <functional>
#include <optional>

#include "annotation/editor/look/AnnotationBackgroundSettings.h"
#include "ui/widgets/EditorControls.h"

namespace annotation {

// "Top left", "Top", …, "Bottom right".
const char* alignmentTitle(AnnotationBackgroundAlignment alignment);

// The 3 × 3 pad of the card's position in its backdrop (64 points square): one small cell per
// alignment, the chosen one lit. Pressing a cell reports it, also when it is already chosen;
// the pad changes nothing itself. Drawn at 0.45 while disabled.
class AlignmentPad : public QWidget {
    Q_OBJECT

public:
    explicit AlignmentPad(AnnotationBackgroundAlignment selection, QWidget* parent = nullptr);

    std::function<void(AnnotationBackgroundAlignment)> onSelect;
    void setSelection(AnnotationBackgroundAlignment selection);
    AnnotationBackgroundAlignment selection() const { return m_selection; }
    // The 16 × 16 area of a cell, which takes its clicks.
    static QRectF cellRect(AnnotationBackgroundAlignment alignment);
    double drawnOpacity() const { return isEnabled() ? 1.0 : 0.45; }

    QSize sizeHint() const override { return {64, 64}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    std::optional<AnnotationBackgroundAlignment> cellAt(QPointF point) const;
    AnnotationBackgroundAlignment m_selection;
};

// A tile of the window frames: the frame's small drawing over its title.
class WindowFrameTile : public ui::ChoiceTile {
    Q_OBJECT

public:
    WindowFrameTile(AnnotationWindowFrame frame, bool isSelected, QWidget* parent = nullptr);
    AnnotationWindowFrame frame() const { return m_frame; }
    // "None", "Window", "Browser", "Laptop".
    static const char* title(AnnotationWindowFrame frame);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AnnotationWindowFrame m_frame;
};

// Draws the glyph of a window frame in `color`, centred in `rect`.
void paintWindowFrameGlyph(QPainter& painter, AnnotationWindowFrame frame, const QRectF& rect,
                           const QColor& color);

}  // namespace annotation
