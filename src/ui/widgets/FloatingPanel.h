#pragma once

#include <vector>

#include <QEvent>
#include <QRect>
#include <QRegion>

class QObject;
class QWidget;

namespace platform {
class WindowShape;
}

namespace ui {

// What the program's floating panels (the notch, the preview cards) share: a frameless window
// above the others that the window manager never focuses, which takes the mouse only where
// its content reports something to click.

// Window flags of a floating panel.
inline constexpr Qt::WindowFlags kFloatingPanelFlags =
    Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
    Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint;

// A mask that shows nothing of the window (an empty QRegion would remove the mask instead).
QRegion nothingVisible();

// Presses, releases, double clicks and moves of the mouse.
bool isMouseEvent(QEvent::Type type);

// Whether `object` is `ancestor` or lies inside it.
bool isWithin(const QObject* object, const QObject* ancestor);

// Lets the mouse reach `panel` only inside `rects`, given in the coordinates of `hosting`, a
// child of the panel. Does nothing before the panel has its native window: call again once
// it is shown.
void applyInputRegion(platform::WindowShape& windowShape, QWidget& panel, const QWidget& hosting,
                      std::vector<QRect> rects);

}  // namespace ui
