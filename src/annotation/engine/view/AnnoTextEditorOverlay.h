#pragma once

#include <QGraphicsView>
#include <QImage>
#include <QPolygonF>
#include <QPointF>
#include <QRectF>
#include <optional>

#include "annotation/engine/AnnoEditor.h"
#include "annotation/engine/AnnoTextMetrics.h"

class QGraphicsTextItem;

namespace annotation {

// Edits a text mark where it stands: a plain-text item over the canvas, in the mark's font,
// colour and alignment at the zoom, turned about the mark's position. Every change of its
// text goes into the mark through the editor; Escape ends editing through the editor. It
// never takes a click (presses come as caret requests through `placeCaret`); keys and input
// methods reach it by focus. Covers its parent, the canvas view, whose coordinates it uses.
// The canvas view owns it and removes it before its editor goes. A host that draws the canvas
// through a transform no widget can take (a perspective tilt) has it draw nothing itself and
// paints the text, selection and caret with `paintText` in its own projection; the item then
// only takes keys and input methods. Main thread only.
class AnnoTextEditorOverlay : public QGraphicsView {
    Q_OBJECT

public:
    AnnoTextEditorOverlay(AnnoEditor& editor, AnnoShapeID shapeId, AnnoTextMetrics& metrics,
                          QWidget* parent);

    const AnnoShapeID& shapeId() const { return m_shapeId; }
    QGraphicsTextItem* textItem() const { return m_item; }
    // Where the text sits, before its turn: origin at the mark's position, in canvas points.
    QRectF frameRect() const { return m_frame; }
    QFont textFont() const;
    QColor textColor() const;
    double lineHeight() const { return m_lineHeight; }

    // The mark's text, style and place, with the caret at the end.
    void loadText();
    // Restyles and places the text after its mark; nothing when the mark is no text.
    void syncWithMark();
    // `at` in canvas coordinates: 1 click puts the caret there, 2 pick the word, 3 or more the
    // whole text; `extendsSelection` unites with the current selection. Always takes focus.
    void placeCaret(std::optional<QPointF> at, int clickCount, bool extendsSelection);

    // Whether the host draws the edited text (`paintText`) and this widget paints nothing.
    void setDrawnByHost(bool drawn);
    bool isDrawnByHost() const { return m_drawnByHost; }
    // The edited text with its selection and caret, in canvas coordinates of `painter`, which
    // may carry any transform.
    void paintText(QPainter& painter) const;
    // The caret (one point wide, one line high) in flat canvas coordinates, turned with the
    // text: its four corners.
    QPolygonF caretOutline() const;

signals:
    // The text, its selection or the caret's blink changed while the host draws them.
    void appearanceChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void textChanged();

    AnnoEditor& m_editor;
    AnnoShapeID m_shapeId;
    AnnoTextMetrics& m_metrics;
    QGraphicsTextItem* m_item = nullptr;
    QImage m_pageUnitDevice;  // 72 dots per inch: a point of the font is a view point
    QRectF m_frame;
    double m_lineHeight = 0;
    bool m_syncing = false;
    bool m_drawnByHost = false;
};

}  // namespace annotation
