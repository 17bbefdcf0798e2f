#pragma once

#include <cstdint>

#include <QPointer>
#include <QWidget>

#include "notch/NotchGeometry.h"

class QMouseEvent;

namespace capture {

class CaptureOverlayChrome;
class CaptureOverlayController;

// Covers the overlay panel above the canvas and holds the chrome. Its mask is the chrome's
// reported frames grown by 2 pt, so a click anywhere else reaches the canvas beneath, and for
// a moment where pieces in motion draw beyond them; while the canvas holds the pointer, the
// frames alone decide where a click goes.
class CaptureChromeHostingView final : public QWidget {
    Q_OBJECT

public:
    CaptureChromeHostingView(CaptureOverlayController& controller, std::uint32_t displayID,
                             notch::NotchGeometry geometry, double bottomInset, QWidget* parent);

    std::uint32_t displayID() const { return m_displayID; }
    CaptureOverlayChrome& chrome() const { return *m_chrome; }
    // Takes the display's rectangles from the controller into the mask.
    void updateHitRegions();

    // While the canvas holds the pointer grab every mouse event reaches the canvas; it hands
    // each one here first. A press inside the chrome's rectangles (grown by 2 pt) goes to the
    // control under it, with its moves and release; a move over a control gives it the
    // pointer's hover. True when the chrome took the event. `event` is in panel coordinates.
    bool routeGrabbedMouse(QMouseEvent* event);
    bool isPointerOverChrome() const { return m_hovered != nullptr; }

protected:
    // Pointer events that reach this view outside the chrome's frames (where a piece in motion
    // is still drawn) go on to the widget beneath, as if the mask had let them through.
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setHovered(QWidget* widget, const QMouseEvent& event);
    QWidget* widgetBeneath(QPoint point) const;

    CaptureOverlayController& m_controller;
    std::uint32_t m_displayID = 0;
    CaptureOverlayChrome* m_chrome = nullptr;
    QPointer<QWidget> m_pressed;  // the control a routed press went to, until its release
    QPointer<QWidget> m_hovered;  // the control under the pointer
    QPointer<QWidget> m_passedOn;  // where a passed-on press went, until its release
};

}  // namespace capture
