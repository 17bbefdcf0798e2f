#include "motion/MotionOverlayFrame.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "annotation/engine/GaussianBlur.h"
#include "motion/MotionPlan.h"
#include "motion/MotionTypography.h"

namespace motion {

namespace {

constexpr double kEntrySeconds = 0.35;
constexpr double kCaptionLead = 0.25;    // a caption shows this long before its shot begins
constexpr double kCaptionLinger = 0.35;  // and leaves over this long after its hold

double overlayClamp01(double x) { return std::clamp(std::isfinite(x) ? x : 0.0, 0.0, 1.0); }

QFont titleFont(double size) { return motionFont(size, QFont::Bold); }

}  // namespace

double smootherstep(double x) { return x * x * x * (x * (6 * x - 15) + 10); }

bool MotionOverlayFrame::isEmpty() const { return !title && fade <= 0.001 && !card; }

void MotionOverlayFrame::draw(QPainter& painter, const QRectF& rect) const {
    if (!(rect.width() > 1) || !(rect.height() > 1)) return;
    if (title) drawMotionTitle(painter, *title, titleAge, titleLeaving, rect);
    if (fade > 0.001) {
        painter.save();
        painter.fillRect(rect, QColor::fromRgbF(0, 0, 0, float(std::min(fade, 1.0))));
        painter.restore();
    }
    if (card) MotionCardRenderer::draw(*card, painter, rect);
}

MotionOverlayFrame overlay(const MotionPlan& plan, double t) {
    MotionOverlayFrame frame;
    for (std::size_t i = 0; i < plan.shots.size(); ++i) {
        const std::string text = trimmedText(plan.shots[i].title);
        if (text.empty()) continue;
        const double s = plan.startTime(i);
        const double h = plan.holdDuration(plan.shots[i]);
        if (t >= s - kCaptionLead && t < s + h + kCaptionLinger) {
            frame.title = text;
            frame.titleAge = t - (s - kCaptionLead);
            frame.titleLeaving = t > s + h ? (t - (s + h)) / kCaptionLinger : 0;
            break;
        }
    }

    const double I = plan.introDuration();
    const double O = plan.outroDuration();
    const double T = plan.totalDuration();
    const double endingStart = I + plan.cameraDuration() - 1.0;
    switch (plan.ending) {
        case MotionEnding::zoomOut:
            frame.fade = std::clamp((t - endingStart - 0.45) / 0.55, 0.0, 1.0);
            break;
        case MotionEnding::fade:
            frame.fade = std::pow(std::clamp(t - endingStart, 0.0, 1.0), 1.5);
            break;
        case MotionEnding::none:
        case MotionEnding::fall:
            break;
    }

    if (I > 0 && t < I) {
        const double L = std::min(0.5 * I, 0.45);
        frame.card = MotionCardFrame{plan.intro, t, std::max(0.0, (t - (I - L)) / L), false};
    } else if (!plan.outro.isSkipped() && t >= T - O) {
        frame.card = MotionCardFrame{plan.outro, t - (T - O), 0, true};
    }
    return frame;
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
    const QStringList words = motionWords(text);
    if (words.isEmpty() || rect.width() <= 0 || rect.height() <= 0) return;
    const double w = rect.width();
    const double h = rect.height();

    double f = std::min(0.06 * h, 0.065 * w);
    QFont font = titleFont(f);
    const double whole = typographicWidth(text, font);
    if (whole > 0.8 * w) {
        f *= 0.8 * w / whole;
        font = titleFont(f);
    }

    const double a = smootherstep(overlayClamp01(age / kEntrySeconds));
    const double z = smootherstep(overlayClamp01(leaving));
    const double opacity = (1 - z) * a;
    if (opacity <= 0.001) return;

    std::vector<double> widths;
    double textWidth = 0;
    const double space = typographicWidth(QStringLiteral(" "), font);
    for (const QString& word : words) {
        widths.push_back(typographicWidth(word, font));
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
    QImage layer = clearLayer(pixels);
    QImage shadow = clearLayer(pixels);
    {
        QPainter p(&shadow);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        p.translate(-bounds.topLeft() + QPointF(0, 0.12 * f));
        p.fillPath(capsule, QColor::fromRgbF(0, 0, 0, 0.35f));
    }
    shadow = annotation::gaussianBlur(shadow, sigma * scale);
    {
        QPainter p(&layer);
        p.drawImage(QPointF(0, 0), shadow);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.scale(scale, scale);
        p.translate(-bounds.topLeft());
        p.fillPath(capsule, QColor::fromRgbF(0.06f, 0.06f, 0.06f, 0.85f));
        p.strokePath(capsule, QPen(QColor::fromRgbF(1, 1, 1, 0.14f), std::max(0.03 * f, 1.0)));

        const double baseline = pill.center().y() + (fontAscent(font) - fontDescent(font)) / 2;
        const double inset = std::max(0.04 * f, 1.0);
        p.setClipRect(pill.adjusted(0, inset, 0, -inset));
        double x = pill.left() + 0.75 * f;
        for (qsizetype k = 0; k < words.size(); ++k) {
            const double rise = smootherstep(overlayClamp01((age - 0.12 - 0.07 * double(k)) / 0.4));
            if (rise > 0.001) {
                drawMotionText(p, QPointF(x, baseline + (1 - rise) * 0.55 * f), font, words[k],
                               QColor::fromRgbF(1, 1, 1, float(rise)));
            }
            x += widths[size_t(k)] + space;
        }
    }
    drawLayer(painter, bounds, layer, opacity);
}

}  // namespace motion
