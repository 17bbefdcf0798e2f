#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include "annotation/editor/LiveTextRecognition.h"

namespace ui {
class AppearTransition;
class MotionAnimation;
}  // namespace ui

namespace annotation {

class AnnotationCanvas;
class AnnotationEditorModel;
class ScreenshotLiveText;

// Where Live Text's marks go on the canvas: picture pixels scaled by the picture's frame.
struct LiveTextViewScale {
    QRectF imageFrame;  // view coordinates
    QSizeF imageSize;   // pixels

    // The frame's width over the picture's (1 without a picture).
    double scale() const;
    QRectF viewRect(const QRectF& pixels) const;
    QPointF imagePoint(QPointF view) const;
    // 4 view points in picture pixels.
    double slop() const;
};

// A line's mark: its box grown by 2 points across and 1.5 down, and the corner radius.
QRectF lineMarkRect(const QRectF& viewBox);
double lineMarkRadius(const QRectF& markRect);
// A link's underline: 0.07 of its height, between 1 and 2 points, just below the text.
QRectF linkUnderline(const QRectF& viewBox);
// The two entries of a link's menu by its kind: open, then copy.
std::pair<std::string_view, std::string_view> linkMenuTitles(LiveTextLink::Kind kind);
// "Copy Text", "Copy Text (1 line)", "Copy Text (n lines)".
std::string copyTitle(std::size_t pickedLines);

// Live Text over the picture on the canvas: a soft box per recognised line (filled when
// picked), underlined links with their menu, the dashed band of a drag; presses and drags pick
// lines. Lies over the whole canvas. Main thread only.
class LiveTextOverlay : public QWidget {
    Q_OBJECT

public:
    LiveTextOverlay(ScreenshotLiveText& liveText, QWidget* parent = nullptr);

    // An overlay over the whole canvas, shown while the model's Live Text is on and following
    // its picture and the picture's frame. Owned by the canvas.
    static LiveTextOverlay* attach(AnnotationEditorModel& model, AnnotationCanvas& canvas);

    // The picture and where it is drawn; a new URL starts a read.
    void setImage(const std::optional<std::filesystem::path>& url, QRectF imageFrame, QSizeF imageSize);
    const LiveTextViewScale& viewScale() const { return m_scale; }
    // How far the line and link marks have faded in after the lines last changed (0 … 1).
    double marksOpacity() const;
    // The overlay's own fade in and out as Live Text goes on and off.
    ui::AppearTransition* transition() const { return m_transition; }
    ui::MotionAnimation* marksFade() const { return m_marksFade; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // A link's tooltip is its URL.
    bool event(QEvent* event) override;

private:
    const LiveTextLink* linkAt(QPointF view) const;

    ScreenshotLiveText& m_liveText;
    std::optional<std::filesystem::path> m_imageURL;
    bool m_hasImage = false;
    LiveTextViewScale m_scale;
    std::optional<QPointF> m_pressStart;  // view coordinates, while the left button is down
    bool m_isPressing = false;
    ui::AppearTransition* m_transition = nullptr;
    ui::MotionAnimation* m_marksFade = nullptr;
};

}  // namespace annotation
