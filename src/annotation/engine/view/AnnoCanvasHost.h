#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QPointF>
#include <QWidget>

#include "annotation/engine/AnnoEditor.h"
#include "annotation/engine/AnnoInteraction.h"

class QMouseEvent;

namespace annotation {

class AnnoCanvasView;

// Counts presses into clicks: a press within the double-click interval and within 5 view
// points of the previous one adds one, anything else starts again at 1.
class ClickCounter {
public:
    static constexpr double kSlop = 5;  // view points

    // `elapsedMs` is the time since the previous press (negative when unknown).
    int press(const QPointF& at, qint64 elapsedMs, int intervalMs);

private:
    QPointF m_last;
    int m_count = 0;
};

// The pointer sample the editor reads, for a view point over a picture shown at `imageFrame`
// (a single surface: the canvas and picture readings are the same point). Ctrl is the command
// modifier.
PointerInfo pointerInfo(const QPointF& viewPoint, Qt::KeyboardModifiers modifiers,
                        const Box& imageFrame, double scale, int clickCount);

// The least host of a canvas: draws a picture at a zoom, lays one canvas view over it, and
// forwards mouse presses, moves and releases to the editor as pointer samples.
class AnnoCanvasHost : public QWidget {
    Q_OBJECT

public:
    explicit AnnoCanvasHost(AnnoEditor& editor, QWidget* parent = nullptr);
    // Clears the editor's change callback and lets the canvas go of the editor.
    ~AnnoCanvasHost() override;

    void setPicture(const QImage& picture);
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    AnnoCanvasView* canvas() const { return m_canvas; }
    // Hands the current inputs to the canvas again (after any change of the document).
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    PointerInfo sampleOf(const QMouseEvent& event) const;
    QRectF imageFrame() const;

    AnnoEditor& m_editor;
    AnnoCanvasView* m_canvas = nullptr;
    QImage m_picture;
    double m_zoom = 1;
    ClickCounter m_clicks;
    QElapsedTimer m_sincePress;
    int m_clickCount = 1;
    bool m_pressed = false;
};

}  // namespace annotation
