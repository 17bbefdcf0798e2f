#pragma once

#include <functional>

#include <QRectF>
#include <QWidget>

namespace annotation {

class AnnoCanvasView;
class AnnotationEditorModel;

// The editor's canvas until the full editor layout arrives: the model's picture fitted into
// the view on the window fill, the engine's marks over it, and pointer input routed to the
// engine through the model (presses, drags, releases, hover cursors). Main thread only.
class AnnotationEditorCanvas : public QWidget {
    Q_OBJECT

public:
    explicit AnnotationEditorCanvas(AnnotationEditorModel& model, QWidget* parent = nullptr);
    ~AnnotationEditorCanvas() override;

    // Any pointer work on the canvas (ends typing in an inspector field).
    std::function<void()> onEditorAction;

    // Where the picture lies, in view coordinates.
    QRectF imageFrame() const;
    AnnoCanvasView* marks() const { return m_marks; }
    // Hands the model's picture and marks to the mark view again.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    AnnotationEditorModel& m_model;
    AnnoCanvasView* m_marks = nullptr;
    bool m_pressed = false;
};

}  // namespace annotation
