#include "annotation/editor/look/WindowFrames.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cmath>
#include <list>
#include <mutex>
#include <utility>

#include "annotation/editor/look/ScreenshotFrameGeometry.h"

namespace annotation {

namespace {

QColor rgb(double r, double g, double b, double a = 1) { return QColor::fromRgbF(r, g, b, a); }
QColor black(double alpha) { return rgb(0, 0, 0, alpha); }
QColor white(double alpha) { return rgb(1, 1, 1, alpha); }

QPainterPath circle(const QRectF& rect) {
    QPainterPath path;
    path.addEllipse(rect);
    return path;
}

void drawTitleBar(QPainter& painter, const AnnotationBackgroundSettings& settings, bool isDark,
                  const AnnotationScreenshotFrameGeometry& geometry, const QRectF& card,
                  const QRectF& image) {
    const double side = std::max(image.left() - card.left(), 0.0);
    const QRectF bar(image.left(), card.top() + side, image.width(),
                     image.top() - card.top() - side);
    if (bar.height() <= 0.5) return;
    const bool browser = settings.windowFrame == AnnotationWindowFrame::browser;
    const double unit = bar.height() / (browser ? 36.0 : 28.0);

    const ui::PerCornerRadii& r = geometry.cardCornerRadii;
    painter.save();
    painter.setClipPath(
        visualRoundedRect(card, r.topLeft, r.topRight, r.bottomLeft, r.bottomRight));
    painter.fillRect(QRectF(bar.left(), bar.top() - 0.5, bar.width(), bar.height() + 1),
                     isDark ? rgb(0.17, 0.17, 0.19) : rgb(0.945, 0.945, 0.955));
    painter.restore();

    const double separator = std::max(bar.height() / 28.0, 1.0);
    painter.fillRect(QRectF(bar.left(), bar.bottom() - separator, bar.width(), separator),
                     black(isDark ? 0.5 : 0.1));

    const auto rects = trafficLightRects(bar, unit);
    const auto& colors = trafficLightColors();
    QPen ring(black(isDark ? 0.28 : 0.14), 0.6 * unit);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        painter.fillPath(circle(rects[i]), colors[i]);
        painter.strokePath(
            circle(rects[i].adjusted(0.3 * unit, 0.3 * unit, -0.3 * unit, -0.3 * unit)), ring);
    }
    if (browser) drawBrowserToolbar(painter, isDark, settings.browserAddress, bar, unit);
}

}  // namespace

AnnotationMacBookMetrics::AnnotationMacBookMetrics(double w)
    : bezelSide(0.022 * w),
      bezelTop(0.03 * w),
      bezelBottom(0.03 * w),
      baseHeight(0.028 * w),
      baseOverhang(0.055 * w),
      lidCornerRadius(0.03 * w),
      screenCornerRadius(0.008 * w),
      cameraHousingWidth(0.105 * w),
      cameraHousingHeight(0.66 * 0.03 * w),
      bezelLineWidth(std::max(0.0022 * w, 1.0)) {}

const std::array<QColor, 3>& trafficLightColors() {
    static const std::array<QColor, 3> colors{rgb(1, 0.373, 0.341), rgb(0.996, 0.737, 0.18),
                                              rgb(0.157, 0.784, 0.251)};
    return colors;
}

double averageLuminance(const QImage& image) {
    if (image.isNull()) return 1;
    QImage small(24, 24, QImage::Format_RGBA8888_Premultiplied);
    if (small.isNull()) return 1;
    small.fill(Qt::transparent);
    {
        QPainter painter(&small);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(0, 0, 24, 24), image);
    }
    double sum = 0;
    double total = 0;
    for (int y = 0; y < 24; ++y) {
        const uchar* row = small.constScanLine(y);
        for (int x = 0; x < 24; ++x) {
            const uchar* p = row + 4 * x;
            const double a = p[3] / 255.0;
            if (a <= 0.01) continue;
            const double r = p[0] / 255.0 / a;
            const double g = p[1] / 255.0 / a;
            const double b = p[2] / 255.0 / a;
            sum += (0.2126 * r + 0.7152 * g + 0.0722 * b) * a;
            total += a;
        }
    }
    return total > 0 ? sum / total : 1;
}

double cachedAverageLuminance(const QImage& image) {
    static std::mutex lock;
    // Guarded by `lock`: newest first, at most two; the images stay alive while listed.
    static std::list<std::pair<QImage, double>> entries;
    {
        std::lock_guard guard(lock);
        for (const auto& [held, value] : entries) {
            if (held.cacheKey() == image.cacheKey()) return value;
        }
    }
    const double value = averageLuminance(image);
    std::lock_guard guard(lock);
    entries.emplace_front(image, value);
    while (entries.size() > 2) entries.pop_back();
    return value;
}

bool resolvesToDarkChrome(AnnotationWindowFrameTone tone, const QImage* screenshot) {
    switch (tone) {
        case AnnotationWindowFrameTone::light:
            return false;
        case AnnotationWindowFrameTone::dark:
            return true;
        case AnnotationWindowFrameTone::automatic:
            return screenshot && !screenshot->isNull() && cachedAverageLuminance(*screenshot) < 0.5;
    }
    return false;
}

QPainterPath visualRoundedRect(const QRectF& rect, double topLeft, double topRight,
                               double bottomLeft, double bottomRight) {
    // The path's "top" is its maximum y, the visual bottom in a y-down space.
    return ui::roundedRectPath(rect, {.topLeft = std::max(bottomLeft, 0.0),
                                      .topRight = std::max(bottomRight, 0.0),
                                      .bottomLeft = std::max(topLeft, 0.0),
                                      .bottomRight = std::max(topRight, 0.0)});
}

void drawWindowFrameChrome(QPainter& painter, const AnnotationBackgroundSettings& settings,
                           bool isDark, const AnnotationScreenshotFrameGeometry& geometry) {
    const QRectF card = geometry.cardRect;
    const QRectF image = geometry.imageRect;
    if (geometry.barRect.isNull() && !(settings.windowFrame == AnnotationWindowFrame::macBook &&
                                       card.height() > image.height() + 0.5)) {
        return;
    }
    painter.save();
    QRectF shown = image;
    if (geometry.isFlipped) {
        painter.translate(0, card.top() + card.bottom());
        painter.scale(1, -1);
        shown.moveTop(card.top() + card.bottom() - image.bottom());
    }
    switch (settings.windowFrame) {
        case AnnotationWindowFrame::window:
        case AnnotationWindowFrame::browser:
            drawTitleBar(painter, settings, isDark, geometry, card, shown);
            break;
        case AnnotationWindowFrame::macBook:
            drawMacBookChrome(painter, isDark, card, shown);
            break;
        case AnnotationWindowFrame::none:
            break;
    }
    painter.restore();
}

std::array<QRectF, 3> trafficLightRects(const QRectF& bar, double unit) {
    const double side = 12 * unit;
    const double midY = bar.center().y();
    std::array<QRectF, 3> rects;
    for (int i = 0; i < 3; ++i) {
        const double cx = bar.left() + (20 + 20 * i) * unit;
        rects[i] = QRectF(cx - side / 2, midY - side / 2, side, side);
    }
    return rects;
}

void drawBrowserToolbar(QPainter& painter, bool isDark, const std::string& address,
                        const QRectF& bar, double u) {
    const double midY = bar.center().y();
    const QColor icon = isDark ? white(0.6) : black(0.5);
    const QColor faint = isDark ? white(0.25) : black(0.2);
    const double h = 4.5 * u;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(icon, 1.7 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    double x0 = bar.left() + 92 * u;
    const QPointF back[] = {
        {x0 + 0.55 * h, midY - h}, {x0 - 0.55 * h, midY}, {x0 + 0.55 * h, midY + h}};
    painter.drawPolyline(back, 3);
    x0 = bar.left() + 114 * u;
    pen.setColor(faint);
    painter.setPen(pen);
    const QPointF forward[] = {
        {x0 - 0.55 * h, midY - h}, {x0 + 0.55 * h, midY}, {x0 - 0.55 * h, midY + h}};
    painter.drawPolyline(forward, 3);
    pen.setColor(icon);
    painter.setPen(pen);
    const QPointF plus(bar.right() - 24 * u, midY);
    painter.drawLine(plus - QPointF(h, 0), plus + QPointF(h, 0));
    painter.drawLine(plus - QPointF(0, h), plus + QPointF(0, h));

    const double fieldWidth = std::max(0.0, std::min(0.52 * bar.width(), bar.width() - 256 * u));
    if (fieldWidth <= 0) {
        painter.restore();
        return;
    }
    const QRectF field(bar.center().x() - fieldWidth / 2, midY - 12 * u, fieldWidth, 24 * u);
    QPainterPath fieldPath;
    fieldPath.addRoundedRect(field, 8 * u, 8 * u);
    painter.fillPath(fieldPath, isDark ? white(0.1) : black(0.065));

    const QString text = QString::fromStdString(address).trimmed();
    const double room = fieldWidth - 24 * u - 7 * u - 6 * u;
    if (text.isEmpty() || room <= 4 * u) {
        painter.restore();
        return;
    }
    // 12.5 units of the bar: one unit is one pixel of the target, whatever its resolution.
    QFont font;
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 72;
    font.setPointSizeF(12.5 * u * 72.0 / std::max(dpi, 1));
    const QFontMetricsF metrics(font);
    QString line = text;
    if (metrics.horizontalAdvance(line) > room) {
        line = metrics.elidedText(text, Qt::ElideRight, room);
        if (line.isEmpty()) line = text;
    }
    const double lineWidth = metrics.horizontalAdvance(line);
    const double start = field.center().x() - (7 * u + 6 * u + lineWidth) / 2;

    painter.setPen(QPen(icon, 1.2 * u));
    QPainterPath shackle;
    shackle.addRoundedRect(QRectF(start + 1.4 * u, midY - u - 4.4 * u, 4.2 * u, 8 * u), 2.1 * u,
                           2.1 * u);
    painter.drawPath(shackle);
    QPainterPath body;
    body.addRoundedRect(QRectF(start, midY - u, 7 * u, 6 * u), 1.3 * u, 1.3 * u);
    painter.fillPath(body, icon);

    painter.setFont(font);
    painter.setPen(isDark ? white(0.85) : black(0.78));
    const double baseline = midY + (metrics.ascent() - metrics.descent()) / 2;
    painter.drawText(QPointF(start + 13 * u, baseline), line);
    painter.restore();
}

void drawMacBookChrome(QPainter& painter, bool isDark, const QRectF& card, const QRectF& image) {
    const double w = image.width();
    const double r = 0.03 * w;
    const QRectF lid = image.adjusted(-0.022 * w, -0.03 * w, 0.022 * w, 0.03 * w);
    const QRectF base(card.left(), lid.bottom(), card.width(),
                      std::max(0.0, card.bottom() - lid.bottom()));
    const double h = base.height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (h > 0.5) {
        const QPainterPath outline = visualRoundedRect(base, 0.12 * h, 0.12 * h, 0.6 * h, 0.6 * h);
        painter.save();
        painter.setClipPath(outline);
        QLinearGradient gradient(base.center().x(), base.top(), base.center().x(), base.bottom());
        gradient.setColorAt(0, isDark ? rgb(0.33, 0.33, 0.35) : rgb(0.9, 0.905, 0.915));
        gradient.setColorAt(1, isDark ? rgb(0.12, 0.12, 0.13) : rgb(0.62, 0.63, 0.65));
        painter.fillRect(base, gradient);
        painter.fillRect(QRectF(lid.left() + 0.4 * r, base.top(), lid.width() - 0.8 * r, 0.2 * h),
                         black(isDark ? 0.5 : 0.32));
        painter.fillRect(
            QRectF(base.left(), base.top() + 0.2 * h, base.width(), std::max(0.05 * h, 0.5)),
            white(isDark ? 0.14 : 0.5));
        painter.restore();
        const double recess = 0.8 * 0.36 * h;
        painter.fillPath(visualRoundedRect(QRectF(base.center().x() - 0.065 * w,
                                                  base.top() + 0.2 * h, 0.13 * w, 0.36 * h),
                                           0, 0, recess, recess),
                         isDark ? rgb(0.17, 0.17, 0.18) : rgb(0.7, 0.71, 0.73));
    }
    painter.fillPath(visualRoundedRect(lid, r, r, 0.2 * r, 0.2 * r),
                     isDark ? rgb(0.24, 0.24, 0.26) : rgb(0.8, 0.81, 0.83));
    const double t = std::max(0.0022 * w, 1.0);
    const double bezelTop = std::max(r - t, 0.0);
    const double bezelBottom = std::max(0.2 * r - t, 0.0);
    painter.fillPath(
        visualRoundedRect(lid.adjusted(t, t, -t, -t), bezelTop, bezelTop, bezelBottom, bezelBottom),
        rgb(0.06, 0.06, 0.065));
    const double hc = 0.66 * r;
    painter.fillPath(visualRoundedRect(QRectF(image.center().x() - 0.0525 * w, image.top() - hc,
                                              0.105 * w, hc + 0.5),
                                       0, 0, 0.45 * hc, 0.45 * hc),
                     Qt::black);
    const double d = 0.16 * hc;
    const QPointF lens(image.center().x(), image.top() - 0.5 * hc);
    painter.fillPath(circle(QRectF(lens.x() - d, lens.y() - d, 2 * d, 2 * d)),
                     rgb(0.1, 0.11, 0.15));
    painter.fillPath(
        circle(QRectF(lens.x() - d + 0.45 * d, lens.y() - d + 0.4 * d, 0.6 * d, 0.6 * d)),
        rgb(0.35, 0.42, 0.6, 0.55));
    painter.restore();
}

QPainterPath macBookSilhouettePath(const QRectF& card, const QRectF& image) {
    const double w = image.width();
    const double r = 0.03 * w;
    const QRectF lid = image.adjusted(-0.022 * w, -0.03 * w, 0.022 * w, 0.03 * w);
    QPainterPath path = visualRoundedRect(lid, r, r, 0.2 * r, 0.2 * r);
    const double below = std::max(0.0, card.bottom() - lid.bottom());
    if (below > 0.5) {
        const QRectF base(card.left(), lid.bottom() - 1, card.width(), below + 1);
        const double h = base.height();
        path = path.united(visualRoundedRect(base, 0.12 * h, 0.12 * h, 0.6 * h, 0.6 * h));
    }
    path.setFillRule(Qt::WindingFill);
    return path;
}

const QCursor& annotationCrosshairCursor() {
    static const QCursor cursor = [] {
        QPixmap pixmap(22, 22);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        for (const auto& [color, width] : {std::pair{QColor(Qt::white), 5.0},
                                           std::pair{QColor(Qt::black), 2.0}}) {
            QPen pen(color, width);
            pen.setCapStyle(Qt::RoundCap);
            painter.setPen(pen);
            painter.drawLine(QPointF(5, 11), QPointF(17, 11));
            painter.drawLine(QPointF(11, 5), QPointF(11, 17));
        }
        painter.end();
        return QCursor(pixmap, 11, 11);
    }();
    return cursor;
}

}  // namespace annotation
