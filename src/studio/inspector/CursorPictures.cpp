#include "studio/inspector/CursorPictures.h"

#include <algorithm>
#include <cmath>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include "recorder/CursorShapeGeometry.h"
#include "ui/DesignTokens.h"
#include "ui/Shadow.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/EditorChrome.h"

namespace studio {

namespace {

using recorder::CursorShapeGeometry;

QColor opaque(const CursorShapeGeometry::Color& c, double alpha) {
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(alpha));
}

// A circle border drawn inside the edge of the circle of `radius` round `centre`.
void strokeCircleInside(QPainter& p, QPointF centre, double radius, const QColor& color, double lineWidth) {
    QPen pen(color, lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const double r = std::max(0.0, radius - lineWidth / 2);
    p.drawEllipse(centre, r, r);
}

void fillCircle(QPainter& p, QPointF centre, double radius, const QColor& color) {
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(centre, radius, radius);
}

// The system pointer symbol, `size` high, its frame's top-left corner at the origin, with its
// shadow (black at 0.25, radius 1, one point down).
void paintPointerSymbol(QPainter& p, double size, const QColor& color, bool withShadow) {
    const QRectF frame(0, 0, size, size);
    if (withShadow) {
        const double scale = std::max(1.0, p.device() ? p.device()->devicePixelRatioF() : 1.0) *
                             std::max(1.0, std::hypot(p.worldTransform().m11(), p.worldTransform().m12()));
        const QSize pixels(std::max(1, qCeil(size * scale)), std::max(1, qCeil(size * scale)));
        QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        {
            QPainter symbol(&picture);
            symbol.setRenderHint(QPainter::Antialiasing);
            ui::paintSymbol(symbol, "cursorarrow", QRectF(QPointF(), QSizeF(pixels)), Qt::black, ui::kSymbolRegular);
        }
        ui::paintShadow(p, picture, frame, ui::ShadowStyle{Qt::black, 0.25, 1, QPointF(0, 1)});
    }
    ui::paintSymbol(p, "cursorarrow", frame, color, ui::kSymbolRegular);
}

// The pointer of `style` in the preview box, round `centre`, `scale` the look's size factor.
void paintPreviewPointer(QPainter& p, CursorStyle style, QPointF centre, double scale, double tilt) {
    const auto shape = CursorShapeGeometry::make(style, 9 * scale / 0.032, 1);
    if (!shape) {
        const double size = 9 * scale;
        p.save();
        p.translate(centre - QPointF(size / 2, size / 2) + QPointF(3 * scale, 4 * scale));
        p.rotate(qRadiansToDegrees(tilt));
        paintPointerSymbol(p, size, Qt::black, true);
        p.restore();
        return;
    }
    if (shape->form == CursorShapeGeometry::Form::arrow) {
        // Its tip, the frame's top-left corner, sits on the centre, where the ring is.
        p.save();
        p.translate(centre);
        p.rotate(qRadiansToDegrees(tilt));
        paintCursorShapeView(p, *shape, QRectF(0, 0, 0.64 * shape->radius, shape->radius));
        p.restore();
        return;
    }
    paintCursorShapeView(p, *shape, QRectF(centre, QSizeF(0, 0)));
}

}  // namespace

QPainterPath cursorArrowShape(const QRectF& rect) {
    return CursorShapeGeometry::arrowPath(rect.height()).translated(rect.topLeft());
}

void paintCursorShapeView(QPainter& p, const CursorShapeGeometry& shape, const QRectF& frame) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (shape.form == CursorShapeGeometry::Form::arrow) {
        const QPainterPath outline = cursorArrowShape(frame);
        p.fillPath(outline, opaque(shape.fill, shape.fill.alpha));
        QPen pen(opaque(shape.stroke, shape.stroke.alpha), shape.lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
        pen.setMiterLimit(10);
        p.strokePath(outline, pen);
        p.restore();
        return;
    }
    const QPointF centre = frame.center();
    if (shape.haloRadius > 0) {
        QRadialGradient glow(centre, shape.haloRadius);
        glow.setColorAt(std::clamp(shape.radius / shape.haloRadius, 0.0, 1.0), opaque(shape.fill, shape.haloAlpha));
        glow.setColorAt(1, opaque(shape.fill, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(centre, shape.haloRadius, shape.haloRadius);
    }
    fillCircle(p, centre, shape.radius, opaque(shape.fill, shape.fill.alpha));
    strokeCircleInside(p, centre, shape.radius, opaque(shape.stroke, shape.stroke.alpha), shape.lineWidth);
    p.restore();
}

void paintCursorStyleGlyph(QPainter& p, CursorStyle style, QPointF centre, const QColor& foreground) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const auto faded = [&foreground](double opacity) { return ui::alpha(foreground, foreground.alphaF() * opacity); };
    switch (style) {
    case CursorStyle::mac:
        p.translate(centre - QPointF(9.5, 9.5));
        paintPointerSymbol(p, 19, foreground, false);
        break;
    case CursorStyle::arrowLight:
    case CursorStyle::arrowAccent: {
        // 22 ÷ (0.032 × 1.05): an arrow 22 points tall.
        const auto shape = CursorShapeGeometry::make(style, 654.7619047619047, 1);
        const QSizeF frame(0.64 * shape->radius, shape->radius);
        paintCursorShapeView(p, *shape, QRectF(centre - QPointF(frame.width() / 2, frame.height() / 2), frame));
        break;
    }
    case CursorStyle::dot:
        strokeCircleInside(p, centre, 9, faded(0.4), 1.4);
        fillCircle(p, centre, 6, foreground);
        break;
    case CursorStyle::ring:
        fillCircle(p, centre, 11, faded(0.18));
        strokeCircleInside(p, centre, 11, foreground, 2.2);
        break;
    case CursorStyle::halo: {
        const QColor accent = ui::tokens::accent.resolve(ui::appAppearance());
        fillCircle(p, centre, 12, ui::alpha(accent, 0.18));
        fillCircle(p, centre, 4, accent);
        strokeCircleInside(p, centre, 4, Qt::white, 1.2);
        break;
    }
    }
    p.restore();
}

// --- Style tile

CursorStyleTile::CursorStyleTile(CursorStyle style, const std::string& title, bool isSelected, QWidget* parent)
    : ui::ChoiceTile(title, "", isSelected, std::nullopt, parent), m_style(style) {}

void CursorStyleTile::paintEvent(QPaintEvent* event) {
    ui::ChoiceTile::paintEvent(event);
    QPainter p(this);
    if (!isEnabled()) p.setOpacity(0.45);
    // The tile's own ink: the primary text while chosen, the secondary text otherwise.
    const QColor ink = isSelected() ? ui::tokens::textPrimary.resolve(this) : ui::tokens::textSecondary.resolve(this);
    paintCursorStyleGlyph(p, m_style, QPointF(width() / 2.0, 17), ink);
}

// --- Preview

StudioCursorPreview::StudioCursorPreview(Look look, QWidget* parent)
    : QWidget(parent), m_look(look), m_scale(look.scale), m_tilt(look.tilts ? tiltAngle : 0) {
    setFixedHeight(int(height));
    setMinimumWidth(120);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QString());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pulse.setStartValue(0.0);
    m_pulse.setEndValue(1.0);
    m_pulse.setDuration(1200);
    m_pulse.setEasingCurve(ui::EaseCurve{ui::EaseCurve::Kind::easeOut, 1.2}.easing());
    m_pulse.setLoopCount(-1);
    connect(&m_pulse, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    m_ticker = new ui::MotionTicker(
        ui::motionClock(),
        [this](double seconds) {
            bool moving = m_scale.step(seconds, spring);
            moving = m_tilt.step(seconds, spring) || moving;
            moving = m_styleMix.step(seconds, spring) || moving;
            if (!m_styleMix.isMoving()) m_previousStyle.reset();
            update();
            return moving;
        },
        this);
}

void StudioCursorPreview::springTo(const Look& look) {
    const bool styleChanged = look.style != m_look.style;
    const CursorStyle previous = m_look.style;
    m_look = look;
    m_scale.setTarget(look.scale);
    m_tilt.setTarget(look.tilts ? tiltAngle : 0);
    if (styleChanged) {
        m_previousStyle = previous;
        m_styleMix.jumpTo(0);
        m_styleMix.setTarget(1);
    }
    if (ui::editorReduceMotion()) {
        m_scale.jumpTo(m_scale.target());
        m_tilt.jumpTo(m_tilt.target());
        m_styleMix.jumpTo(1);
        m_previousStyle.reset();
    } else if (isAnimating()) {
        m_ticker->start();
    }
    update();
}

void StudioCursorPreview::setLook(Look look) {
    if (look == m_look) return;
    springTo(look);
}

void StudioCursorPreview::animateFrom(const Look& previous) {
    const Look target = m_look;
    m_look = previous;
    m_scale.jumpTo(previous.scale);
    m_tilt.jumpTo(previous.tilts ? tiltAngle : 0);
    springTo(target);
}

bool StudioCursorPreview::isAnimating() const {
    return m_scale.isMoving() || m_tilt.isMoving() || m_styleMix.isMoving();
}

StudioCursorPreview::Frame StudioCursorPreview::frame() const {
    const bool pulsing = m_ripples && m_pulse.state() == QAbstractAnimation::Running;
    return {.look = m_look,
            .scale = m_scale.value(),
            .tilt = m_tilt.value(),
            .previousStyle = m_previousStyle,
            .styleMix = std::clamp(m_styleMix.value(), 0.0, 1.0),
            .pulse = pulsing ? m_pulse.currentValue().toDouble() : 0.0};
}

void StudioCursorPreview::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (ui::editorReduceMotion()) return;
    m_ripples = true;
    m_pulse.start();
}

void StudioCursorPreview::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A box shown again starts its pulse afresh.
    m_pulse.stop();
    m_ripples = false;
}

void StudioCursorPreview::paint(QPainter& p, const QRectF& box, const Frame& frame, const QWidget* context) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(box, 10, 10);
    p.setClipPath(clip);
    p.fillRect(box, ui::alpha(ui::tokens::textPrimary.resolve(context), 0.07));
    QPainterPath window;
    window.addRoundedRect(QRectF(box.left() + 16, box.top() + 14, box.width() - 32, box.height() - 14 + 10), 7, 7);
    p.fillPath(window, QColor::fromRgbF(1, 1, 1, 0.96f));

    // The pointer layer; a hidden pointer keeps it, faint.
    const double ratio = std::max(1.0, p.device() ? p.device()->devicePixelRatioF() : 1.0);
    QImage layer(QSize(int(std::ceil(box.width() * ratio)), int(std::ceil(box.height() * ratio))),
                 QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter l(&layer);
        l.setRenderHint(QPainter::Antialiasing);
        const QPointF centre(box.width() / 2, box.height() / 2);
        const double pulse = std::clamp(frame.pulse, 0.0, 1.0);
        if (frame.look.showsRipple) {
            const double side = 12 * frame.scale;
            l.save();
            l.translate(centre);
            l.scale(0.6 + pulse, 0.6 + pulse);
            strokeCircleInside(l, QPointF(0, 0), side / 2, ui::alpha(ui::tokens::accent.resolve(context), 0.7 * (1 - pulse)),
                               2);
            l.restore();
        }
        const double squish = frame.look.squishes ? 0.85 + 0.15 * pulse : 1.0;
        l.translate(centre);
        l.scale(squish, squish);
        l.translate(-centre);
        if (frame.previousStyle && frame.styleMix < 1) {
            l.setOpacity(1 - frame.styleMix);
            paintPreviewPointer(l, *frame.previousStyle, centre, frame.scale, frame.tilt);
        }
        l.setOpacity(frame.previousStyle ? frame.styleMix : 1.0);
        paintPreviewPointer(l, frame.look.style, centre, frame.scale, frame.tilt);
    }
    p.setOpacity(p.opacity() * (frame.look.isHidden ? 0.2 : 1.0));
    p.drawImage(box, layer);
    p.restore();
}

void StudioCursorPreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, rect(), frame(), this);
}

}  // namespace studio
