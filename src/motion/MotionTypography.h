#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

namespace motion {

// Text of captions and title cards is set in the application font (Inter, else the system
// font) at sizes in units of the frame, and drawn as outlines, so it scales with the frame on
// any paint device, letter spacing included. Pure, any thread with a QGuiApplication.

// The font whose em is `size` frame units (at least 0.01) at `weight`.
QFont motionFont(double size, QFont::Weight weight);

// The typographic width of `text` set in `font` on one line (letter spacing after every glyph
// included).
double typographicWidth(const QString& text, const QFont& font);

// The font's ascent and descent (both positive), in frame units.
double fontAscent(const QFont& font);
double fontDescent(const QFont& font);

// Fills the outlines of `text` set in `font` with its baseline starting at `origin`.
void drawMotionText(QPainter& painter, QPointF origin, const QFont& font, const QString& text,
                    const QColor& color);

// A clear premultiplied layer of at least one pixel.
QImage clearLayer(QSize pixels);

// Shows a layer drawn at `deviceScale` over `bounds` at `opacity`: a transparency group.
void drawLayer(QPainter& painter, const QRectF& bounds, const QImage& layer, double opacity);

// How many device pixels a unit covers under the painter's transform, held to 1…4.
double deviceScale(const QPainter& painter);

}  // namespace motion
