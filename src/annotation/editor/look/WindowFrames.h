#pragma once

#include <QColor>
#include <QCursor>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <array>

#include "annotation/editor/look/AnnotationBackgroundSettings.h"

class QPainter;

namespace annotation {

struct AnnotationScreenshotFrameGeometry;

// Proportions of the laptop chrome, in the units of the screenshot's width.
struct AnnotationMacBookMetrics {
    explicit AnnotationMacBookMetrics(double screenWidth);

    double bezelSide;           // lid beyond the screen, left and right
    double bezelTop;            // lid above the screen
    double bezelBottom;         // lid below the screen
    double baseHeight;          // keyboard base below the lid
    double baseOverhang;        // base beyond the lid on each side
    double lidCornerRadius;     // lid's top corners
    double screenCornerRadius;  // screen's top corners
    double cameraHousingWidth;
    double cameraHousingHeight;
    double bezelLineWidth;  // lid rim around the black bezel
};

// Red, yellow and green of the three window buttons.
const std::array<QColor, 3>& trafficLightColors();

// Alpha-weighted mean luminance of the picture seen at 24 × 24, 0 to 1; a picture with no
// visible pixel counts as light (1).
double averageLuminance(const QImage& image);
// The same, remembered for the last two pictures (by QImage::cacheKey). Any thread.
double cachedAverageLuminance(const QImage& image);
// Whether the chrome of `tone` is dark for this screenshot; `auto` measures it (light without
// a picture).
bool resolvesToDarkChrome(AnnotationWindowFrameTone tone, const QImage* screenshot);

// Draws the look's title bar, browser toolbar or laptop into the painter along the geometry.
// Pure drawing: any thread with its own painter.
void drawWindowFrameChrome(QPainter& painter, const AnnotationBackgroundSettings& settings,
                           bool isDark, const AnnotationScreenshotFrameGeometry& geometry);

// The pieces, in y-down painter coordinates.
std::array<QRectF, 3> trafficLightRects(const QRectF& barRect, double unit);
void drawBrowserToolbar(QPainter& painter, bool isDark, const std::string& address,
                        const QRectF& barRect, double unit);
void drawMacBookChrome(QPainter& painter, bool isDark, const QRectF& cardRect,
                       const QRectF& imageRect);
// The outline of lid and base in y-down coordinates.
QPainterPath macBookSilhouettePath(const QRectF& cardRect, const QRectF& imageRect);

// The shared crosshair cursor, made once: a plus from 5 to 17 across the centre of a 22-point
// square, white 5 wide under black 2 wide, round caps; hot spot at the centre. Main thread.
const QCursor& annotationCrosshairCursor();

// A rounded rectangle in y-down coordinates with its radii named as the viewer sees them.
QPainterPath visualRoundedRect(const QRectF& rect, double topLeft, double topRight,
                               double bottomLeft, double bottomRight);

}  // namespace annotation
