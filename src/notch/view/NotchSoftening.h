#pragma once

#include <functional>

#include <QImage>
#include <QSizeF>

class QPainter;
class QPainterPath;
class QRectF;

namespace notch {

// `image` blurred by a Gaussian of deviation `sigma` pixels. A wide blur keeps no fine detail,
// so it is made at a reduced resolution (the result may be smaller than `image`): draw it over
// the image's own rectangle with smooth scaling. A sigma below a third of a pixel returns the
// image as it is.
QImage softened(const QImage& image, double sigma);

// What `paint` draws in a `size` (points) area at pixel ratio `ratio`, blurred by a Gaussian
// of deviation `sigma` points. The drawing is made straight at the reduced resolution a wide
// blur allows; draw the result over the area with smooth scaling.
QImage softenedDrawing(QSizeF size, qreal ratio, double sigma,
                       const std::function<void(QPainter& painter)>& paint);

// The shadow of `outline`: its silhouette in black at `alpha`, blurred by `radius` (a Gaussian
// of deviation radius / 2) and moved `dy` down. Soft everywhere, also around the flared top
// corners where a stroked outline would leave dark lumps.
void paintSoftShadow(QPainter& painter, const QPainterPath& outline, double alpha, double radius,
                     double dy);

}  // namespace notch
