#pragma once

#include <QImage>
#include <QPainterPath>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QTransform>
#include <QWidget>
#include <memory>
#include <optional>

#include "annotation/engine/AnnoEditor.h"
#include "annotation/engine/AnnoRedactionPreviewCache.h"
#include "annotation/engine/view/AnnoTextEditorOverlay.h"

class QPainter;

namespace annotation {

// What the host hands a canvas view on every update.
struct AnnoCanvasInputs {
    AnnoEditor* editor = nullptr;
    // The picture's pixels, only sampled (covers and lenses); the host draws the picture.
    std::optional<QImage> sourceImage;
    // The source (and the picture the host draws) holds the covers already: they are not
    // drawn again, and lenses show them.
    bool sourceHoldsCovers = false;
    QRectF imageFrame;  // where the page lies, in the view's coordinates
    QSizeF imageSize;   // the page in page units
    std::optional<QPainterPath> spotlightClip;
    // Where marks show, in the view's coordinates: what a saved picture holds. Absent: the
    // whole view. The editing chrome is never cut.
    std::optional<QRectF> markClip;
    bool hostsTextEditing = true;
    // The surface this view draws; absent draws every mark.
    std::optional<AnnoShapeLayer> surface;
    std::optional<AnnoSurfaceMapping> surfaceMapping;
    // Measures callout text boxes for in-place editing; the shared metrics when absent.
    AnnoTextMetrics* textMetrics = nullptr;
};

// Draws the marks of one editor over the picture the host shows beneath it, then the editing
// chrome (hinted binding target, brush, edited-text frame, selection box and squares or an
// arrow's guide and handles). Never takes a mouse event: the host forwards pointer input to
// the editor. Main thread only.
class AnnoCanvasView : public QWidget {
    Q_OBJECT

public:
    explicit AnnoCanvasView(QWidget* parent = nullptr);
    ~AnnoCanvasView() override;

    // Takes the inputs, writes the editor's viewport and surface mapping, and repaints.
    void apply(const AnnoCanvasInputs& inputs);
    // Lets go of the editor, the source and the cached covers.
    void dismantle();

    // One display pass into any painter whose user space is this view's coordinates.
    void render(QPainter& painter);

    AnnoEditor* editor() const { return m_editor; }
    const std::optional<AnnoShapeLayer>& surface() const { return m_surface; }
    // Whether the mark belongs to this view: always without a surface, else when the editor
    // puts the mark on this view's surface.
    bool belongs(const AnnoShape& shape) const;
    // Page to view: the frame's origin plus a uniform scale (frame width ÷ page width, 1 when
    // either is not positive).
    QTransform pageToView() const;
    // The picture's pixels under a rectangle of view coordinates, or nothing.
    std::optional<QImage> sample(const QRectF& viewRect) const;
    // The in-place text editor while this view edits one of its text marks.
    AnnoTextEditorOverlay* textOverlay() const { return m_textOverlay; }
    // Makes, keeps or removes the text editor for the mark being edited (none: removes it).
    void syncTextOverlay(const std::optional<AnnoShapeID>& editingId);
    // Whether `render` draws the edited text (for a host that paints this view through a
    // perspective no widget can take); the text editor then takes keys only.
    void setDrawsTextEditor(bool draws);

signals:
    // The edited text must be painted again (only while `render` draws it).
    void textEditorChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void removeTextOverlay();
    void deliverCaretRequest();
    void drawChrome(QPainter& painter);
    void drawSelection(QPainter& painter, const QTransform& toView, double scale);
    void drawArrowChrome(QPainter& painter, const AnnoShape& arrow, const ArrowInfo& info,
                         const QTransform& toView);

    AnnoEditor* m_editor = nullptr;
    std::optional<QImage> m_sourceImage;
    bool m_sourceHoldsCovers = false;
    QRectF m_imageFrame;
    QSizeF m_imageSize;
    std::optional<QPainterPath> m_spotlightClip;
    std::optional<QRectF> m_markClip;
    bool m_hostsTextEditing = true;
    bool m_observesEditing = false;  // the editor tells this view when typing starts and ends
    std::optional<AnnoShapeLayer> m_surface;
    std::unique_ptr<AnnoRedactionPreviewCache> m_redactionCache;
    AnnoTextMetrics* m_textMetrics = nullptr;
    QPointer<AnnoTextEditorOverlay> m_textOverlay;
    bool m_drawsTextEditor = false;
};

}  // namespace annotation
