#pragma once

#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <optional>
#include <vector>

#include "studio/render/StudioAnnotation.h"

class QPainter;

namespace studio::render {

// The laid-out label of a text mark: one line on a rounded pill, in the painter's y-down space.
struct StudioAnnotationTextLayout {
    QString string;     // the label as drawn: line feeds as spaces, trimmed
    double fontSize = 0;
    double textWidth = 0;
    double ascent = 0;
    QRectF pill;
    QPointF baselineOrigin;
    double radius = 0;
};

// Where unit points and rects of a mark land: the recording's picture on the canvas this moment.
QPointF mappedPoint(const UnitPoint& point, const QRectF& contentRect);
QRectF mappedRect(const UnitRect& rect, const QRectF& contentRect);

StudioAnnotationTextLayout textLayout(const StudioAnnotation& mark, const QRectF& contentRect);
// What the mark covers: its rect, its label's pill, or its arrow grown by 12.
QRectF bounds(const StudioAnnotation& mark, const QRectF& contentRect);
// The shared darkness of all spotlights: p × min(0.8, 0.3 + 0.18 × size), the strongest.
double spotlightDarkness(double presence, double size);

// Draws marks at source time `time` over the content rect, y down: spotlights first (one shared
// darkness with a hole per mark), then labels, arrows, boxes and pictures in list order, each
// with its entrance animation. Blur marks are passed over (the export's layer draws them). The
// emphasized mark is drawn at rest while `time` lies within its span. The live preview and the
// export both draw through this. Any thread, each with its own painter.
void drawAll(QPainter& painter, const std::vector<StudioAnnotation>& marks,
             const std::optional<foundation::Uuid>& emphasizedID, double time, const QRectF& contentRect,
             const QRectF& dimRect);

// The annotation layer of one frame: the marks visible at `sourceTime`; blur marks blur what
// `frameSoFar` (the picture the painter draws into) holds under them, inside the card. The
// emphasized mark (the one selected in the paused preview) shows at rest throughout its span.
void drawAnnotationLayer(QPainter& painter, const QImage& frameSoFar, const std::vector<StudioAnnotation>& marks,
                         double sourceTime, const QRectF& contentRect, const QRectF& card, double cardRadius,
                         const std::optional<foundation::Uuid>& emphasizedID = std::nullopt);

}  // namespace studio::render
