#include "studio/render/StudioMotionBackgroundDrawing.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <array>
#include <cmath>
#include <numbers>

namespace studio::render {

namespace {

struct Rgb {
    double r, g, b;
};

struct Palette {
    Rgb base;
    std::array<Rgb, 4> accents;
};

Palette palette(StudioMotionPalette which) {
    switch (which) {
        case StudioMotionPalette::ocean:
            return {{0.03, 0.06, 0.16}, {{{0.12, 0.45, 1.0}, {0.0, 0.8, 0.85}, {0.45, 0.3, 1.0}, {0.1, 0.25, 0.7}}}};
        case StudioMotionPalette::sunset:
            return {{0.14, 0.04, 0.1}, {{{1.0, 0.45, 0.2}, {1.0, 0.25, 0.5}, {0.65, 0.2, 0.85}, {1.0, 0.75, 0.3}}}};
        case StudioMotionPalette::forest:
            return {{0.02, 0.1, 0.07}, {{{0.1, 0.75, 0.45}, {0.45, 0.9, 0.3}, {0.0, 0.55, 0.6}, {0.85, 0.95, 0.4}}}};
        case StudioMotionPalette::candy:
            return {{0.12, 0.05, 0.18}, {{{1.0, 0.45, 0.75}, {0.55, 0.45, 1.0}, {0.3, 0.7, 1.0}, {1.0, 0.6, 0.85}}}};
        case StudioMotionPalette::midnight:
            return {{0.03, 0.03, 0.05}, {{{0.35, 0.35, 0.45}, {0.2, 0.25, 0.4}, {0.5, 0.5, 0.6}, {0.15, 0.15, 0.25}}}};
    }
    return palette(StudioMotionPalette::ocean);
}

QColor color(Rgb c, double alpha = 1) { return QColor::fromRgbF(c.r, c.g, c.b, alpha); }

}  // namespace

std::array<QColor, 4> motionPaletteColors(StudioMotionPalette which) {
    const Palette p = palette(which);
    return {color(p.accents[0]), color(p.accents[1]), color(p.accents[2]), color(p.accents[3])};
}

namespace {

double frac(double v) { return v - std::floor(v); }

struct Frame {
    QRectF rect;
    double S;
    QPointF unit(double u, double v) const {
        return {rect.x() + u * rect.width(), rect.y() + v * rect.height()};
    }
};

// Stops at 0, 0.45 and 1; transparent beyond the radius like the last stop.
void glow(QPainter& painter, const Frame& f, Rgb c, std::array<double, 3> alphas, QPointF center, double radius) {
    if (radius <= 0) return;
    QRadialGradient gradient(center, radius);
    gradient.setColorAt(0, color(c, alphas[0]));
    gradient.setColorAt(0.45, color(c, alphas[1]));
    gradient.setColorAt(1, color(c, alphas[2]));
    painter.fillRect(QRectF(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius).intersected(f.rect),
                     gradient);
}

void aurora(QPainter& painter, const Frame& f, const Palette& p, double t) {
    const QRectF& r = f.rect;
    for (int i = 0; i < 3; ++i) {
        const double phase = 2.3 * i;
        const double level = 0.45 + 0.12 * i;
        QPainterPath path(QPointF(r.left(), r.top()));
        for (int k = 0; k <= 102 - 1; ++k) {
            const double u = 0.01 * k;
            const double v = level + 0.08 * std::sin(7 * u + 0.5 * t + phase) + 0.05 * std::sin(13 * u - 0.3 * t + phase);
            path.lineTo(f.unit(u, v));
        }
        path.lineTo(r.right(), r.top());
        path.closeSubpath();
        const QPointF from(r.x() + r.width() / 2, r.y() + (level - 0.45) * r.height());
        const QPointF to(r.x() + r.width() / 2, r.y() + (level + 0.12) * r.height());
        QLinearGradient gradient(from, to);
        gradient.setColorAt(0, color(p.accents[i], 0));
        gradient.setColorAt(0.55, color(p.accents[i], 0.25));
        gradient.setColorAt(1, color(p.accents[i], 0.85));
        painter.save();
        painter.setClipPath(path, Qt::IntersectClip);
        // The gradient stops at its end points: nothing is painted above or below them.
        painter.fillRect(QRectF(r.left(), from.y(), r.width(), to.y() - from.y()), gradient);
        painter.restore();
    }
}

void mesh(QPainter& painter, const Frame& f, const Palette& p, double t) {
    painter.fillRect(f.rect, QColor::fromRgbF(0.96, 0.95, 0.98));
    constexpr std::array<QPointF, 4> anchors{QPointF(0.12, 0.15), QPointF(0.88, 0.2), QPointF(0.2, 0.88),
                                             QPointF(0.85, 0.85)};
    for (int i = 0; i < 4; ++i) {
        const double phase = 2.1 * i;
        const QPointF center = f.unit(anchors[i].x() + 0.15 * std::sin(0.17 * t + phase),
                                      anchors[i].y() + 0.15 * std::cos(0.14 * t + phase));
        glow(painter, f, p.accents[i], {0.55, 0.2475, 0}, center, 0.55 * f.S);
    }
}

void waves(QPainter& painter, const Frame& f, const Palette& p, double t) {
    const QRectF& r = f.rect;
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 4; ++i) {
        const double level = 0.42 + 0.14 * i;
        const double amplitude = (0.06 + 0.015 * i) * r.height();
        const double wavelength = (0.9 + 0.25 * i) * r.width();
        const double shift = 0.1 * r.width() * (0.35 + 0.12 * i) * t;
        QPainterPath path(QPointF(r.left(), r.bottom()));
        for (double x = r.left(); x <= r.right() + 8; x += 8) {
            path.lineTo(x, r.top() + level * r.height() +
                               amplitude * std::sin((shift + x) / wavelength * 2 * std::numbers::pi + i));
        }
        path.lineTo(r.right(), r.bottom());
        path.closeSubpath();
        painter.fillPath(path, color(p.accents[i], 0.42));
    }
}

void bokeh(QPainter& painter, const Frame& f, const Palette& p, double t) {
    for (int j = 0; j < 26; ++j) {
        const double across = frac(0.618 * j + 0.13);
        const double rise = frac((frac(0.27 * j) * 0.025 + 0.015) * t + 0.381 * j);
        const double wobble = 0.03 * std::sin(0.4 * t + j);
        const QPointF center = f.unit(across + wobble, 1.1 - 1.2 * rise);
        const double radius = (frac(0.73 * j) * 0.05 + 0.02) * f.S;
        glow(painter, f, p.accents[j % 4], {0.8, 0.36, 0}, center, radius);
    }
}

void spin(QPainter& painter, const Frame& f, const Palette& p, double t) {
    const QRectF& r = f.rect;
    QLinearGradient wash(r.topLeft(), r.bottomRight());
    wash.setColorAt(0, color(p.accents[3]));
    wash.setColorAt(1, color(p.base));
    painter.fillRect(r, wash);
    for (int k = 0; k < 2; ++k) {
        const double s = frac(0.5 * k + 0.12 * t) * 2.4 - 0.7;
        QLinearGradient sweep(f.unit(s - 0.22, s - 0.22), f.unit(s + 0.22, s + 0.22));
        sweep.setColorAt(0, color(p.accents[k], 0));
        sweep.setColorAt(0.4, color(p.accents[k], 0.75));
        sweep.setColorAt(0.5, QColor::fromRgbF(1, 1, 1, 0.55));
        sweep.setColorAt(0.6, color(p.accents[k], 0.75));
        sweep.setColorAt(1, color(p.accents[k], 0));
        painter.fillRect(r, sweep);  // both ends are transparent, so padding adds nothing
    }
}

void pulse(QPainter& painter, const Frame& f, const Palette& p, double t) {
    const QPointF c = f.rect.center();
    glow(painter, f, p.accents[0], {0.5, 0.225, 0}, c, 0.45 * f.S);
    painter.setBrush(Qt::NoBrush);
    for (int j = 0; j < 5; ++j) {
        const double q = frac(j / 5.0 + 0.12 * t);
        const double radius = 0.8 * f.S * q;
        QPen pen(color(p.accents[j % 4], (1 - q) * 0.75));
        pen.setWidthF(((1 - q) * 0.012 + 0.004) * f.S);
        painter.setPen(pen);
        painter.drawEllipse(c, radius, radius);
    }
}

}  // namespace

void drawMotionBackground(QPainter& painter, const StudioMotionBackground& background, double time,
                          const QRectF& rect) {
    if (rect.isEmpty()) return;
    const Palette p = palette(background.palette);
    const Frame f{rect, std::max(rect.width(), rect.height())};
    const double t = background.speed * time;
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect, color(p.base));
    switch (background.style) {
        case StudioMotionStyle::aurora: aurora(painter, f, p, t); break;
        case StudioMotionStyle::mesh: mesh(painter, f, p, t); break;
        case StudioMotionStyle::waves: waves(painter, f, p, t); break;
        case StudioMotionStyle::bokeh: bokeh(painter, f, p, t); break;
        case StudioMotionStyle::spin: spin(painter, f, p, t); break;
        case StudioMotionStyle::pulse: pulse(painter, f, p, t); break;
    }
    painter.restore();
}

}  // namespace studio::render
