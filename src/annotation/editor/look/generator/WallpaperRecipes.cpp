#include "WallpaperRecipes.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string_view>

namespace annotation::wallpapers {

namespace {

using BundledWallpapers::Category;

// A small generator of our own (xorshift), seeded by the id: no library's sequence can change
// the pictures between builds.
class Random {
public:
    explicit Random(std::string_view seed) {
        std::uint64_t hash = 1469598103934665603ULL;  // FNV-1a
        for (char c : seed) hash = (hash ^ std::uint8_t(c)) * 1099511628211ULL;
        m_state = hash ? hash : 1;
    }
    double unit() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return double(m_state >> 11) / double(1ULL << 53);
    }
    double range(double lo, double hi) { return lo + (hi - lo) * unit(); }

private:
    std::uint64_t m_state;
};

struct Palette {
    std::array<QColor, 4> colors;
};

// Hues named by the id, else one drawn from it.
double baseHue(std::string_view id, Random& random) {
    struct Named {
        std::string_view word;
        double hue;
    };
    static constexpr Named kNamed[] = {
        {"lava", 8},      {"ember", 14},     {"coral", 10},        {"mint", 150},
        {"sand", 38},     {"berry", 330},    {"orchid", 295},      {"tide", 205},
        {"abyss", 225},   {"deepsea", 215},  {"zest", 55},         {"shallows", 180},
        {"glacier", 195}, {"iris", 255},     {"emerald", 145},     {"solar", 42},
        {"blaze", 18},    {"neon", 300},     {"fuchsia", 320},     {"sapphire", 220},
        {"citron", 60},   {"mango", 35},     {"ultraviolet", 270}, {"lagoon", 185},
        {"violet", 275},  {"sunset", 20},    {"ocean", 205},       {"lavender", 265},
        {"reef", 175},    {"peach", 25},     {"matcha", 95},       {"cinder", 12},
        {"aurora", 160},  {"borealis", 140}, {"polar", 200},       {"rose", 345},
        {"jade", 155},    {"amber", 40},     {"ruby", 350},        {"azure", 210},
        {"lime", 85},     {"sakura", 340},   {"cobalt", 220},      {"tangerine", 28},
        {"mono", 220},    {"night", 235},    {"blue", 210},        {"sediment", 30},
        {"ink", 230},     {"dawn", 25},      {"twilight", 260},    {"heather", 290},
        {"autumn", 25},   {"fjord", 195},    {"spring", 110},      {"pasture", 100},
        {"desert", 35},   {"golden", 40},    {"tundra", 190},      {"nocturne", 240},
    };
    for (const Named& named : kNamed) {
        if (id.find(named.word) != std::string_view::npos) return named.hue;
    }
    return random.range(0, 360);
}

Palette paletteFor(const BundledWallpapers::Wallpaper& wallpaper, Random& random) {
    const double hue = baseHue(wallpaper.id, random);
    double saturation = 0.75;
    double value = 0.85;
    switch (wallpaper.category) {
        case Category::minimal:
            saturation = 0.18;
            value = 0.95;
            break;
        case Category::glass:
            saturation = 0.35;
            value = 0.9;
            break;
        case Category::light:
            saturation = 0.8;
            value = 0.7;
            break;
        case Category::glow:
            saturation = 0.85;
            value = 0.9;
            break;
        case Category::vivid:
            saturation = 0.95;
            value = 0.95;
            break;
        default:
            break;
    }
    if (wallpaper.id.find("silver") != std::string_view::npos ||
        wallpaper.id.find("chrome") != std::string_view::npos ||
        wallpaper.id.find("mercury") != std::string_view::npos ||
        wallpaper.id.find("graphite") != std::string_view::npos ||
        wallpaper.id.find("snow") != std::string_view::npos ||
        wallpaper.id.find("ivory") != std::string_view::npos ||
        wallpaper.id.find("storm") != std::string_view::npos) {
        saturation = 0.06;
    }
    Palette palette;
    const double spread = random.range(25, 70);
    for (int i = 0; i < 4; ++i) {
        const double h = std::fmod(hue + spread * (i - 1.5) + 360, 360);
        const double s = std::clamp(saturation * random.range(0.8, 1.1), 0.0, 1.0);
        const double v = std::clamp(value * random.range(0.55, 1.05), 0.05, 1.0);
        palette.colors[i] = QColor::fromHsvF(float(h / 360), float(s), float(v));
    }
    return palette;
}

QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

void baseGradient(QPainter& p, QSize size, const Palette& palette, Random& random) {
    QLinearGradient gradient(0, 0, size.width(), size.height() * random.range(0.4, 1.2));
    gradient.setColorAt(0, palette.colors[0]);
    gradient.setColorAt(1, palette.colors[3]);
    p.fillRect(QRect(QPoint(0, 0), size), gradient);
}

void bands(QPainter& p, QSize size, const Palette& palette, Random& random) {
    baseGradient(p, size, palette, random);
    const int count = 6;
    const double w = size.width();
    const double h = size.height();
    for (int i = 0; i < count; ++i) {
        QPainterPath path;
        const double phase = random.range(0, 2 * std::numbers::pi);
        const double amplitude = h * random.range(0.04, 0.12);
        const double base = h * (0.15 + 0.8 * i / count);
        path.moveTo(0, h);
        for (int x = 0; x <= 64; ++x) {
            const double px = w * x / 64;
            path.lineTo(px, base + amplitude * std::sin(phase + px / w * 2.6 * std::numbers::pi));
        }
        path.lineTo(w, h);
        path.closeSubpath();
        QColor color = mix(palette.colors[1], palette.colors[2], double(i) / count);
        color.setAlphaF(0.55f);
        p.fillPath(path, color);
    }
}

void rays(QPainter& p, QSize size, const Palette& palette, Random& random) {
    baseGradient(p, size, palette, random);
    const QPointF origin(size.width() * random.range(0.1, 0.9), -size.height() * 0.2);
    const double reach = size.width() * 2.0;
    for (int i = 0; i < 18; ++i) {
        const double angle = std::numbers::pi * (0.1 + 0.8 * i / 18.0) + random.range(-0.03, 0.03);
        const double width = random.range(0.02, 0.06);
        QPainterPath ray;
        ray.moveTo(origin);
        ray.lineTo(origin + reach * QPointF(std::cos(angle - width), std::sin(angle - width)));
        ray.lineTo(origin + reach * QPointF(std::cos(angle + width), std::sin(angle + width)));
        ray.closeSubpath();
        QColor color = i % 2 ? palette.colors[1] : palette.colors[2];
        color.setAlphaF(0.22f);
        p.fillPath(ray, color);
    }
}

void softCircles(QPainter& p, QSize size, const Palette& palette, Random& random, int count,
                 double minRadius, double maxRadius, double alpha) {
    for (int i = 0; i < count; ++i) {
        const QPointF centre(random.range(-0.1, 1.1) * size.width(),
                             random.range(-0.1, 1.1) * size.height());
        const double radius = random.range(minRadius, maxRadius) * size.width();
        QRadialGradient glow(centre, radius);
        QColor inner = palette.colors[1 + i % 3];
        inner.setAlphaF(float(alpha));
        QColor outer = inner;
        outer.setAlphaF(0);
        glow.setColorAt(0, inner);
        glow.setColorAt(1, outer);
        p.fillRect(QRect(QPoint(0, 0), size), glow);
    }
}

// Value noise on a lattice, smoothly interpolated, for the marble's warped veins.
double noise(double x, double y, std::uint32_t seed) {
    const auto lattice = [seed](int ix, int iy) {
        std::uint32_t h = std::uint32_t(ix) * 374761393u + std::uint32_t(iy) * 668265263u + seed;
        h = (h ^ (h >> 13)) * 1274126177u;
        return double((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
    };
    const int ix = int(std::floor(x));
    const int iy = int(std::floor(y));
    const double fx = x - ix;
    const double fy = y - iy;
    const double sx = fx * fx * (3 - 2 * fx);
    const double sy = fy * fy * (3 - 2 * fy);
    const double top = lattice(ix, iy) + (lattice(ix + 1, iy) - lattice(ix, iy)) * sx;
    const double bottom =
        lattice(ix, iy + 1) + (lattice(ix + 1, iy + 1) - lattice(ix, iy + 1)) * sx;
    return top + (bottom - top) * sy;
}

double fractal(double x, double y, std::uint32_t seed) {
    double sum = 0;
    double amplitude = 0.5;
    for (int octave = 0; octave < 4; ++octave) {
        sum += amplitude * noise(x, y, seed + std::uint32_t(octave) * 101u);
        x *= 2;
        y *= 2;
        amplitude *= 0.5;
    }
    return sum;
}

void marble(QImage& image, const Palette& palette, Random& random) {
    const auto seed = std::uint32_t(random.unit() * 4294967295.0);
    const double scale = 4.0 / image.width();
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const double qx = fractal(x * scale, y * scale, seed);
            const double qy = fractal(x * scale + 5.2, y * scale + 1.3, seed);
            const double v = fractal(x * scale + 4 * qx, y * scale + 4 * qy, seed);
            const double t = std::clamp(v * 1.6 - 0.3, 0.0, 1.0);
            const QColor c = t < 0.5 ? mix(palette.colors[0], palette.colors[1], t * 2)
                                     : mix(palette.colors[1], palette.colors[2], t * 2 - 1);
            row[x] = c.rgba();
        }
    }
}

void streaks(QPainter& p, QSize size, const Palette& palette, Random& random) {
    p.fillRect(QRect(QPoint(0, 0), size), mix(palette.colors[0], Qt::black, 0.7));
    softCircles(p, size, palette, random, 3, 0.4, 0.7, 0.5);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 10; ++i) {
        QColor color = palette.colors[1 + i % 3];
        color.setAlphaF(float(random.range(0.25, 0.6)));
        const double y = random.range(0.1, 0.9) * size.height();
        QPen pen(color, random.range(1.5, 6) * size.width() / 640.0);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.drawLine(QPointF(-10, y),
                   QPointF(size.width() + 10, y + random.range(-0.4, 0.4) * size.height()));
    }
    softCircles(p, size, palette, random, 14, 0.02, 0.06, 0.55);  // bokeh
}

void reeded(QPainter& p, QSize size, const Palette& palette, Random& random) {
    baseGradient(p, size, palette, random);
    softCircles(p, size, palette, random, 4, 0.3, 0.6, 0.6);
    const double reed = size.width() / random.range(24, 48);
    for (double x = 0; x < size.width(); x += reed) {
        QLinearGradient light(x, 0, x + reed, 0);
        light.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.22f));
        light.setColorAt(0.5, QColor::fromRgbF(1, 1, 1, 0));
        light.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.16f));
        p.fillRect(QRectF(x, 0, reed, size.height()), light);
    }
}

void folds(QPainter& p, QSize size, const Palette& palette, Random& random) {
    baseGradient(p, size, palette, random);
    for (int i = 0; i < 5; ++i) {
        QPainterPath fold;
        const double x = random.range(0, 1) * size.width();
        fold.moveTo(x, 0);
        fold.lineTo(x + random.range(0.2, 0.6) * size.width(), size.height());
        fold.lineTo(size.width() * 1.2, size.height());
        fold.lineTo(size.width() * 1.2, 0);
        fold.closeSubpath();
        QColor shade = i % 2 ? QColor(0, 0, 0) : QColor(255, 255, 255);
        shade.setAlphaF(0.1f);
        p.fillPath(fold, shade);
    }
}

void hills(QPainter& p, QSize size, const Palette& palette, Random& random) {
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, mix(palette.colors[0], Qt::white, 0.4));
    sky.setColorAt(1, palette.colors[1]);
    p.fillRect(QRect(QPoint(0, 0), size), sky);
    p.setRenderHint(QPainter::Antialiasing);
    for (int layer = 0; layer < 4; ++layer) {
        QPainterPath hill;
        const double base = size.height() * (0.45 + 0.14 * layer);
        hill.moveTo(0, size.height());
        const double phase = random.range(0, 6.28);
        for (int x = 0; x <= 48; ++x) {
            const double px = size.width() * x / 48.0;
            hill.lineTo(px, base + size.height() * 0.07 * std::sin(phase + x / 48.0 * 5));
        }
        hill.lineTo(size.width(), size.height());
        hill.closeSubpath();
        p.fillPath(hill, mix(palette.colors[2], palette.colors[3], layer / 3.0));
    }
}

void minimal(QPainter& p, QSize size, const Palette& palette, Random& random, std::string_view id) {
    baseGradient(p, size, palette, random);
    p.setRenderHint(QPainter::Antialiasing);
    QColor ink = mix(palette.colors[2], Qt::black, 0.35);
    ink.setAlphaF(0.18f);
    const double step = size.width() / 32.0;
    if (id == "dots") {
        for (double y = step / 2; y < size.height(); y += step) {
            for (double x = step / 2; x < size.width(); x += step) {
                p.setPen(Qt::NoPen);
                p.setBrush(ink);
                p.drawEllipse(QPointF(x, y), step * 0.08, step * 0.08);
            }
        }
    } else if (id == "blueprint") {
        p.fillRect(QRect(QPoint(0, 0), size), QColor(26, 58, 110));
        p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.16f), 1));
        for (double x = 0; x < size.width(); x += step)
            p.drawLine(QPointF(x, 0), QPointF(x, size.height()));
        for (double y = 0; y < size.height(); y += step)
            p.drawLine(QPointF(0, y), QPointF(size.width(), y));
    } else if (id == "contour") {
        p.setPen(QPen(ink, 1.2));
        p.setBrush(Qt::NoBrush);
        const QPointF centre(random.range(0.3, 0.7) * size.width(),
                             random.range(0.3, 0.7) * size.height());
        for (int ring = 1; ring < 24; ++ring) {
            QPainterPath contour;
            for (int k = 0; k <= 90; ++k) {
                const double a = k / 90.0 * 2 * std::numbers::pi;
                const double r = ring * step * (1 + 0.15 * std::sin(3 * a + ring * 0.3));
                const QPointF point = centre + QPointF(std::cos(a) * r, std::sin(a) * r);
                if (k == 0)
                    contour.moveTo(point);
                else
                    contour.lineTo(point);
            }
            p.drawPath(contour);
        }
    } else {
        softCircles(p, size, palette, random, 2, 0.5, 0.9, 0.35);
    }
}

}  // namespace

QImage paintWallpaper(const BundledWallpapers::Wallpaper& wallpaper, QSize size) {
    // Painted at a quarter of the size and scaled up smoothly: the recipes are soft, and the
    // build stays quick.
    const QSize work(std::max(1, size.width() / 4), std::max(1, size.height() / 4));
    QImage image(work, QImage::Format_RGB32);
    image.fill(Qt::black);
    Random random(wallpaper.id);
    const Palette palette = paletteFor(wallpaper, random);
    {
        QPainter p(&image);
        // Every edge antialiased: the picture is scaled up four times after, which would turn a
        // one-pixel step into a visible stair.
        p.setRenderHint(QPainter::Antialiasing);
        switch (wallpaper.category) {
            case Category::waves:
                bands(p, work, palette, random);
                break;
            case Category::vivid:
                baseGradient(p, work, palette, random);
                softCircles(p, work, palette, random, 5, 0.3, 0.6, 0.8);
                break;
            case Category::rays:
                rays(p, work, palette, random);
                break;
            case Category::orbs:
                baseGradient(p, work, palette, random);
                softCircles(p, work, palette, random, 9, 0.08, 0.22, 0.9);
                break;
            case Category::glow:
                p.fillRect(QRect(QPoint(0, 0), work), mix(palette.colors[0], Qt::black, 0.85));
                softCircles(p, work, palette, random, 3, 0.45, 0.8, 0.85);
                break;
            case Category::light:
                streaks(p, work, palette, random);
                break;
            case Category::glass:
                reeded(p, work, palette, random);
                break;
            case Category::folds:
                folds(p, work, palette, random);
                break;
            case Category::hills:
                hills(p, work, palette, random);
                break;
            case Category::minimal:
                minimal(p, work, palette, random, wallpaper.id);
                break;
            case Category::marble:
                break;
        }
    }
    if (wallpaper.category == Category::marble) marble(image, palette, random);
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace annotation::wallpapers
