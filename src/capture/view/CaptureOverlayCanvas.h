#pragma once

#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <span>

#include "capture/AreaSelection.h"

namespace capture {

class CaptureChromeHostingView;
class CaptureOverlayController;

// Drawing geometry of the canvas, in display-local points (origin top left, y down).

// The corner brackets around a selection: drawn on the selection grown by 3 pt, with arms of
// min(22, w / 3, h / 3) and corners rounded by min(arm / 2, 7) of that grown rectangle.
inline constexpr double kBracketMinimumSide = 24;
struct BracketGeometry {
    QRectF frame;
    double arm = 0;
    double radius = 0;
};
BracketGeometry bracketGeometry(const QRectF& selection);
QPainterPath bracketPath(const QRectF& selection);

// The size readout: "1280 × 720", prefixed by the owner of a window or "Full screen", or
// followed by the aspect lock of an area.
QString sizeText(QSize pixels);
QString readoutText(QSize pixels, const Picked& picked, AspectLock lock);
QString hoverReadoutText(QSize pixels, const std::string& ownerName);
inline constexpr double kReadoutHeight = 24;
inline constexpr double kReadoutPadding = 18;  // added to the text's width
// The pill's frame: 10 pt above `described`, else inside its top-left corner when that would
// leave less than 4 pt to the top, always 4 pt from the side edges. Where that frame would lie
// under one of the `bars` (the chrome's frames: the capture bar above the selection, the pick
// bar over a window's top), the pill goes inside the top-left corner instead, else 10 pt under
// `described`; when every place is covered it keeps the first. The bars are drawn over the
// canvas, so a pill left under one would hide the size it is there to give.
QRectF readoutFrame(const QRectF& described, double pillWidth, QSizeF bounds,
                    std::span<const QRectF> bars = {});

// The loupe: 120 pt square, 28 pt right of and below the pointer, flipped to the other side
// on each axis where it would come within 4 pt of the edge.
inline constexpr double kLoupeSide = 120;
inline constexpr double kLoupeCell = 8;
QRectF loupeFrame(QPointF pointer, QSizeF bounds);

// The drawing and mouse surface of one overlay panel: the display's frozen picture with the
// dimming around the hovered window or the selection, the border, corner brackets, edge
// handles, the remembered area's ghost, the crosshair guides, the size readout and the loupe.
// It holds no selection state: it draws the controller's and forwards every mouse event to it.
class CaptureOverlayCanvas final : public QWidget {
    Q_OBJECT

public:
    CaptureOverlayCanvas(CaptureOverlayController& controller, std::uint32_t displayID,
                         QWidget* parent);

    std::uint32_t displayID() const { return m_displayID; }
    // Redraws from the controller's state and updates the cursor.
    void refresh();
    // Drops the frozen picture (the run has ended).
    void clearBackground();
    // The capture bar above this canvas, which gets first say on every mouse event.
    void setChromeHost(CaptureChromeHostingView* host) { m_chromeHost = host; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // What is shown as the marked rectangle: the selection, or the hovered window.
    std::optional<QRectF> shownRect() const;
    void updateCursor();
    void paintDimming(QPainter& painter, const std::optional<QRectF>& hole) const;
    void paintMarks(QPainter& painter, const std::optional<QRectF>& shown) const;
    void paintReadout(QPainter& painter) const;
    void paintLoupe(QPainter& painter) const;
    // The size readout's pill and text, when one shows.
    struct Readout {
        QRectF frame;
        QString text;
    };
    std::optional<Readout> readout() const;
    // Where the drawing that follows the controller's state lies now: the marked rectangle
    // with its dimming edge, border, brackets and handles, the readout and the loupe. The
    // whole canvas while nothing is selected (the crosshair guides cross it).
    QRectF changingArea() const;

    bool routedToChrome(QMouseEvent* event);
    // The live camera in the record setup step: follows where the controller puts the bubble,
    // and looks for a new camera picture at the camera's rate while it shows.
    void updateCameraBubble();
    void takeCameraPicture();

    CaptureOverlayController& m_controller;
    CaptureChromeHostingView* m_chromeHost = nullptr;  // sibling above, may be null
    std::uint32_t m_displayID = 0;
    // The frozen picture at the display's scale: the controller's snapshot, shared, not
    // copied. Drawn as an image: a pixmap would copy it once more on the raster backend.
    QImage m_background;
    bool m_hasBackground = false;
    // changingArea() as last drawn: a refresh repaints it and the new one, not the whole
    // display (a 4K picture blended again for every step of a drag).
    QRectF m_changingArea;
    // Where the camera bubble shows on this display, its picture (null while no camera picture
    // came) and which camera picture that was.
    std::optional<QRectF> m_cameraSquare;
    QImage m_cameraPicture;
    qint64 m_cameraPictureKey = 0;
    QTimer m_cameraRefresh;
};

}  // namespace capture
