#include "annotation/editor/look/MotionOverlayFrame.h"

#include <algorithm>
#include <cmath>

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QStringList>

#include "annotation/engine/GaussianBlur.h"

namespace annotation {

namespace {

constexpr double kEntrySeconds = 0.35;
// 72 dots per inch: a point of the font is a point of the view.
constexpr int kPointDotsPerMeter = 2835;

double clamp01(double x) { return std::clamp(std::isfinite(x) ? x : 0.0, 0.0, 1.0); }

QFont titleFont(double size) {
    QFont font = QGuiApplication::font();
    font.setPointSizeF(std::max(size, 0.01));
    font.setWeight(QFont::Bold);
    return font;
}

// A layer at 72 dpi, so the font's points are the view's points.
QImage pointLayer(QSize pixels) {
    QImage layer(pixels.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    layer.setDotsPerMeterX(kPointDotsPerMeter);
    layer.setDotsPerMeterY(kPointDotsPerMeter);
    layer.fill(Qt::transparent);
    return layer;
}

// How many device pixels a view point covers under the painter's transform.
double deviceScale(const QPainter& painter) {
    const QTransform t = painter.deviceTransform();
    const double scale = std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21()));
    return std::clamp(std::isfinite(scale) ? scale : 1.0, 1.0, 4.0);
}

}  // namespace

double smootherstep(double x) { return x * x * x * (x * (6 * x - 15) + 10); }

bool MotionOverlayFrame::isEmpty() const { return !title && fade <= 0.001; }

void MotionOverlayFrame::draw(QPainter& painter, const QRectF& rect) const {
    if (rect.width() <= 1 || rect.height() <= 1) return;
    if (title) drawMotionTitle(painter, *title, titleAge, titleLeaving, rect);
    if (fade > 0.001) {
        painter.save();
        painter.fillRect(rect, QColor::fromRgbF(0, 0, 0, float(std::min(fade, 1.0))));
        painter.restore();
    }
}

QRectF motionTitlePill(const QRectF& rect, double f, double textWidth, double a, double z) {
    const double width = textWidth + 1.5 * f;
    const double height = 1.2 * f + 0.84 * f;
    const double lift = 0.07 * rect.height() + 0.25 * f * (1 - a) - 0.2 * f * z;
    const double bottom = rect.bottom() - lift;
    return {rect.center().x() - width / 2, bottom - height, width, height};
}

void drawMotionTitle(QPainter& painter, const std::string& title, double age, double leaving,
                     const QRectF& rect) {
    const QString text = QString::fromStdString(title);
    const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")),
                                         Qt::SkipEmptyParts);
    if (words.isEmpty() || rect.width() <= 0 || rect.height() <= 0) return;
    const double w = rect.width();
    const double h = rect.height();

    QImage probe = pointLayer({1, 1});
    double f = std::min(0.06 * h, 0.065 * w);
    QFont font = titleFont(f);
    const double whole = QFontMetricsF(font, &probe).horizontalAdvance(text);
    if (whole > 0.8 * w) {
        f *= 0.8 * w / whole;
        font = titleFont(f);
    }
    const QFontMetricsF metrics(font, &probe);

    const double a = smootherstep(clamp01(age / kEntrySeconds));
    const double z = smootherstep(clamp01(leaving));
    const double opacity = (1 - z) * a;
    if (opacity <= 0.001) return;

    std::vector<double> widths;
    double textWidth = 0;
    const double space = metrics.horizontalAdvance(QStringLiteral(" "));
    for (const QString& word : words) {
        widths.push_back(metrics.horizontalAdvance(word));
        textWidth += widths.back();
    }
    textWidth += double(words.size() - 1) * space;
    const QRectF pill = motionTitlePill(rect, f, textWidth, a, z);
    QPainterPath capsule;
    capsule.addRoundedRect(pill, pill.height() / 2, pill.height() / 2);

    // The pill, its shadow and its words go into one layer, shown at the opacity: a
    // transparency group.
    const double sigma = 0.3 * f;  // a shadow blur of 0.6 f
    const double reach = std::ceil(3 * sigma + 0.12 * f + 2);
    const QRectF bounds = pill.adjusted(-reach, -reach, reach, reach).toAlignedRect();
    const double scale = deviceScale(painter);
    const QSize pixels = (bounds.size() * scale).toSize();
    QImage layer = pointLayer(pixels);
    QImage shadow = pointLayer(pixels);
    {
        QPainter p(&shadow);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        p.translate(-bounds.topLeft() + QPointF(0, 0.12 * f));
        p.fillPath(capsule, QColor::fromRgbF(0, 0, 0, 0.35f));
    }
    shadow = gaussianBlur(shadow, sigma * scale);
    {
        QPainter p(&layer);
        p.drawImage(QPointF(0, 0), shadow);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.scale(scale, scale);
        p.translate(-bounds.topLeft());
        p.fillPath(capsule, QColor::fromRgbF(0.06f, 0.06f, 0.06f, 0.85f));
        p.strokePath(capsule, QPen(QColor::fromRgbF(1, 1, 1, 0.14f), std::max(0.03 * f, 1.0)));

        const double baseline = pill.center().y() + (metrics.ascent() - metrics.descent()) / 2;
        const double inset = std::max(0.04 * f, 1.0);
        p.setClipRect(pill.adjusted(0, inset, 0, -inset));
        p.setFont(font);
        double x = pill.left() + 0.75 * f;
        for (qsizetype k = 0; k < words.size(); ++k) {
            const double rise = smootherstep(clamp01((age - 0.12 - 0.07 * double(k)) / 0.4));
            if (rise > 0.001) {
                p.setPen(QColor::fromRgbF(1, 1, 1, float(rise)));
                p.drawText(QPointF(x, baseline + (1 - rise) * 0.55 * f), words[k]);
            }
            x += widths[size_t(k)] + space;
        }
    }
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(bounds, layer);
    painter.restore();
}

}  // namespace annotation
