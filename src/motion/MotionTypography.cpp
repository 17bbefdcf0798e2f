#include "motion/MotionTypography.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

// The resolution fonts without a paint device are laid out at (QtGui's own).
Q_GUI_EXPORT int qt_defaultDpiY();

namespace motion {

namespace {

const QString& family() {
    static const QString name = [] {
        const QString inter = QStringLiteral("Inter");
        if (QFontDatabase::hasFamily(inter)) return inter;
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }();
    return name;
}

}  // namespace

QFont motionFont(double size, QFont::Weight weight) {
    // Fonts are used without a paint device: a font resolved for a device drops its letter
    // spacing. Points are converted at the resolution such fonts are laid out at.
    const double units = std::max(std::isfinite(size) ? size : 0.0, 0.01);
    QFont font(family());
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(units * 72.0 / std::max(qt_defaultDpiY(), 1));
    font.setWeight(weight);
    return font;
}

double typographicWidth(const QString& text, const QFont& font) {
    if (text.isEmpty()) return 0;
    return QFontMetricsF(font).horizontalAdvance(text);
}

double fontAscent(const QFont& font) { return QFontMetricsF(font).ascent(); }

double fontDescent(const QFont& font) { return QFontMetricsF(font).descent(); }

void drawMotionText(QPainter& painter, QPointF origin, const QFont& font, const QString& text,
                    const QColor& color) {
    if (text.isEmpty()) return;
    QPainterPath path;
    path.addText(origin, font, text);
    painter.fillPath(path, color);
}

QImage clearLayer(QSize pixels) {
    QImage layer(pixels.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    return layer;
}

void drawLayer(QPainter& painter, const QRectF& bounds, const QImage& layer, double opacity) {
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(bounds, layer);
    painter.restore();
}

double deviceScale(const QPainter& painter) {
    const QTransform t = painter.deviceTransform();
    const double scale = std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21()));
    return std::clamp(std::isfinite(scale) ? scale : 1.0, 1.0, 4.0);
}

}  // namespace motion
