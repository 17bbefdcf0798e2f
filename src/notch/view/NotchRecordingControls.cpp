#include "notch/view/NotchRecordingControls.h"

#include <algorithm>
#include <cmath>

#include <QLinearGradient>
#include <QPainter>
#include <QVariantAnimation>
#include <QPainterPath>

#include "foundation/Clock.h"
#include "notch/NotchRecordingPill.h"
#include "notch/view/NotchInteractiveRectsKey.h"
#include "recorder/RecordingAudioMeter.h"
#include "ui/DesignTokens.h"
#include "ui/InterfaceText.h"
#include "ui/Shadow.h"
#include "ui/SymbolIcons.h"

namespace notch {

namespace {

constexpr int kFrameMilliseconds = 34;  // at most 30 frames a second
constexpr double kControlDisabledOpacity = 0.4;

QColor controlWhite(double alpha) { return QColor::fromRgbF(1, 1, 1, float(alpha)); }

QColor red(double alpha = 1.0) {
    QColor color = ui::tokens::recordingRed.resolve(ui::Appearance::dark);
    color.setAlphaF(float(alpha));
    return color;
}

// Scales the painter about the centre of `rect`.
void scaleAbout(QPainter& painter, const QRectF& rect, double scale) {
    painter.translate(rect.center());
    painter.scale(scale, scale);
    painter.translate(-rect.center());
}

// The controls' shadows reach past their frames (a blur of 4 to 8 points on a 10-point dot, a
// 24-point Stop, a 32-point capsule), so the pill draws them under its controls, in the
// controls' own coordinates, before the controls draw themselves.
void paintRedShadow(QPainter& painter, const QPainterPath& shape, double alpha, double radius,
                    QPointF offset = {}) {
    ui::paintShadow(painter, shape, ui::ShadowStyle{red(), alpha, radius, offset});
}

QPainterPath capsulePath(const QRectF& rect) {
    QPainterPath path;
    const double radius = rect.height() / 2.0;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

}  // namespace

// MicrophoneMeter --------------------------------------------------------------------------

MicrophoneMeter::MicrophoneMeter(const recorder::RecordingAudioMeter* meter,
                                 const foundation::Clock& clock, QWidget* parent)
    : QWidget(parent), m_meter(meter), m_clock(clock) {
    setFixedSize(22, 16);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer.setInterval(kFrameMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void MicrophoneMeter::setLive(bool isLive) {
    if (isLive == m_isLive) return;
    m_isLive = isLive;
    if (m_isLive && m_meter) m_timer.start();
    else m_timer.stop();
    update();
}

std::array<double, 5> MicrophoneMeter::barHeights() const {
    float level = 0;
    const double now = m_clock.uptime();
    if (m_isLive && m_meter) {
        const auto reading = m_meter->reading();
        level = recorder::RecordingAudioMeter::decayedLevel(reading.level, reading.levelTime, now);
    }
    return recording_pill::meterBarHeights(level, now);
}

void MicrophoneMeter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(controlWhite(m_isLive ? 0.92 : 0.3));
    constexpr double kBarWidth = 2.5;
    constexpr double kSpacing = 2;
    const auto heights = barHeights();
    const double total = heights.size() * kBarWidth + (heights.size() - 1) * kSpacing;
    double x = (width() - total) / 2.0;
    for (const double h : heights) {
        const QRectF bar(x, (height() - h) / 2.0, kBarWidth, h);
        painter.drawRoundedRect(bar, kBarWidth / 2, kBarWidth / 2);
        x += kBarWidth + kSpacing;
    }
}

// StartingSpinner --------------------------------------------------------------------------

StartingSpinner::StartingSpinner(const foundation::Clock& clock, bool reduceMotion,
                                 QWidget* parent)
    : QWidget(parent), m_clock(clock), m_reduceMotion(reduceMotion) {
    setFixedSize(18, 10);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer.setInterval(kFrameMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void StartingSpinner::showEvent(QShowEvent*) {
    if (!m_reduceMotion) m_timer.start();
}

void StartingSpinner::hideEvent(QHideEvent*) { m_timer.stop(); }

void StartingSpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Still: the dots as they stand at time 0.
    const auto dots = recording_pill::spinnerDots(m_reduceMotion ? 0.0 : m_clock.uptime());
    constexpr double kDot = 4;
    constexpr double kSpacing = 2.5;
    double x = (width() - (3 * kDot + 2 * kSpacing)) / 2.0;
    for (const auto& dot : dots) {
        const QRectF rect(x, (height() - kDot) / 2.0, kDot, kDot);
        painter.save();
        scaleAbout(painter, rect, dot.scale);
        painter.setBrush(controlWhite(dot.opacity));
        painter.drawEllipse(rect);
        painter.restore();
        x += kDot + kSpacing;
    }
}

// RecordingDot -----------------------------------------------------------------------------

RecordingDot::RecordingDot(QWidget* parent) : QWidget(parent) {
    setFixedSize(10, 10);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RecordingDot::setPaused(bool isPaused) {
    if (isPaused == m_isPaused) return;
    m_isPaused = isPaused;
    update();
}

void RecordingDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_isPaused ? 0.4 : 1.0);
    const QRectF dot(1, 1, 8, 8);
    QPainterPath circle;
    circle.addEllipse(dot);
    painter.fillPath(circle, red());
}

void RecordingDot::paintShadow(QPainter& painter) const {
    // Paused, the dot has no shadow.
    if (m_isPaused) return;
    QPainterPath circle;
    circle.addEllipse(QRectF(1, 1, 8, 8));
    paintRedShadow(painter, circle, 0.8, 4);
}

// StopButton -------------------------------------------------------------------------------

StopButton::StopButton(QWidget* parent) : NotchHoverButton(parent) {
    setToolTip(QStringLiteral("Stop recording"));
    setAccessibleName(QStringLiteral("Stop recording"));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

QSize StopButton::sizeHint() const {
    const int side = int(recording_pill::kCompactStopSize);
    return {side, side};
}

bool StopButton::hitButton(const QPoint& pos) const {
    const QPointF d = QPointF(pos) - QRectF(rect()).center();
    return std::hypot(d.x(), d.y()) <= 12;
}

void StopButton::setEntrance(double opacity, double scale) {
    if (opacity == m_entranceOpacity && scale == m_entranceScale) return;
    m_entranceOpacity = opacity;
    m_entranceScale = scale;
    update();
}

void StopButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setOpacity(m_entranceOpacity);
    scaleAbout(painter, rect(), m_entranceScale);
    paintFace(painter, rect(), hoverProgress(), isEnabled());
}

void StopButton::paintShadow(QPainter& painter) const {
    painter.save();
    painter.setOpacity(painter.opacity() * m_entranceOpacity);
    scaleAbout(painter, rect(), m_entranceScale);
    paintShadowOfFace(painter, rect(), hoverProgress(), isEnabled());
    painter.restore();
}

void StopButton::paintShadowOfFace(QPainter& painter, const QRectF& bounds, double hover, bool enabled) {
    const QRectF circle(bounds.center() - QPointF(12, 12), QSizeF(24, 24));
    painter.save();
    if (!enabled) painter.setOpacity(painter.opacity() * kControlDisabledOpacity);
    else scaleAbout(painter, circle, 1 + 0.08 * hover);
    QPainterPath disc;
    disc.addEllipse(circle);
    paintRedShadow(painter, disc, 0.35 + 0.25 * hover, 5);
    painter.restore();
}

void StopButton::paintFace(QPainter& painter, const QRectF& bounds, double hover, bool enabled) {
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(bounds.center() - QPointF(12, 12), QSizeF(24, 24));
    if (!enabled) painter.setOpacity(painter.opacity() * kControlDisabledOpacity);
    else scaleAbout(painter, circle, 1 + 0.08 * hover);
    QPainterPath disc;
    disc.addEllipse(circle);
    painter.fillPath(disc, red(0.9 + 0.1 * hover));
    painter.setPen(QPen(controlWhite(0.25), 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle.adjusted(0.25, 0.25, -0.25, -0.25));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(circle.center() - QPointF(4, 4), QSizeF(8, 8)), 2.5, 2.5);
}

// DrawerButton -----------------------------------------------------------------------------

DrawerButton::DrawerButton(const QString& title, std::string systemImage, Style style,
                           int minWidth, QWidget* parent)
    : NotchHoverButton(parent), m_systemImage(std::move(systemImage)), m_style(style),
      m_minWidth(minWidth) {
    setText(title);
    setAccessibleName(title);
    setFont(ui::interfaceFont(12.5, QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void DrawerButton::setContent(const QString& title, std::string systemImage, const QString& help) {
    setToolTip(help);
    if (title == text() && systemImage == m_systemImage) return;
    // The old title and symbol give way to the new ones: the title cross-fades, the symbol
    // shrinks away while the new one grows in its place.
    if (isVisible()) {
        m_previousText = text();
        m_previousSystemImage = m_systemImage;
        if (!m_contentAnimation) {
            m_contentAnimation = new QVariantAnimation(this);
            m_contentAnimation->setDuration(static_cast<int>(ui::quickEase.duration * 1000));
            m_contentAnimation->setEasingCurve(ui::quickEase.easing());
            connect(m_contentAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
                m_contentProgress = v.toDouble();
                update();
            });
        }
        m_contentAnimation->stop();
        m_contentProgress = 0;
        m_contentAnimation->setStartValue(0.0);
        m_contentAnimation->setEndValue(1.0);
        m_contentAnimation->start();
    } else {
        m_contentProgress = 1;
    }
    setText(title);
    setAccessibleName(title);
    m_systemImage = std::move(systemImage);
    setFixedSize(sizeHint());
    update();
}

QSize DrawerButton::sizeHint() const {
    constexpr int kSymbol = 12;
    const int content = kSymbol + 6 + int(std::ceil(ui::InterfaceTextMetrics(font()).horizontalAdvance(text())));
    return {std::max(content + 2 * 14, m_minWidth) + 2, 34};  // 1 point each side to grow
}

void DrawerButton::paintShadow(QPainter& painter) const {
    if (m_style == Style::quiet) return;  // a quiet capsule casts none
    const double hover = hoverProgress();
    const QRectF face = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.save();
    if (!isEnabled()) painter.setOpacity(painter.opacity() * kControlDisabledOpacity);
    else scaleAbout(painter, face, 1 + 0.03 * hover);
    paintRedShadow(painter, capsulePath(face), 0.35 + 0.2 * hover, 8, QPointF(0, 2));
    painter.restore();
}

bool DrawerButton::hitButton(const QPoint& pos) const {
    return capsulePath(QRectF(rect()).adjusted(1, 1, -1, -1)).contains(pos);
}

void DrawerButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double hover = hoverProgress();
    const QRectF face = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (!isEnabled()) painter.setOpacity(kControlDisabledOpacity);
    else scaleAbout(painter, face, 1 + 0.03 * hover);
    const QPainterPath capsule = capsulePath(face);
    const bool quiet = m_style == Style::quiet;
    if (quiet) {
        painter.fillPath(capsule, controlWhite(0.10 + 0.08 * hover));
    } else {
        QLinearGradient fill(face.topLeft(), face.bottomLeft());
        fill.setColorAt(0, red(0.95 + 0.05 * hover));
        fill.setColorAt(1, red(0.8));
        painter.fillPath(capsule, fill);
    }
    QLinearGradient rim(face.topLeft(), face.bottomLeft());
    rim.setColorAt(0, controlWhite(quiet ? 0.16 : 0.32));
    rim.setColorAt(1, Qt::transparent);
    painter.setPen(QPen(QBrush(rim), 0.75));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(capsulePath(face.adjusted(0.375, 0.375, -0.375, -0.375)));

    const double shown = std::clamp(m_contentProgress, 0.0, 1.0);
    if (shown < 1) paintContent(painter, face, m_previousText, m_previousSystemImage, 1 - shown);
    paintContent(painter, face, text(), m_systemImage, shown);
}

void DrawerButton::paintContent(QPainter& painter, const QRectF& face, const QString& title,
                                const std::string& systemImage, double presence) const {
    if (presence <= 0) return;
    constexpr double kSymbol = 12;
    const double textWidth = ui::InterfaceTextMetrics(font()).horizontalAdvance(title);
    const double contentWidth = kSymbol + 6 + textWidth;
    double x = face.center().x() - contentWidth / 2;
    painter.save();
    painter.setOpacity(painter.opacity() * presence);
    const double symbolSize = kSymbol * (0.5 + 0.5 * presence);
    const QPointF symbolCentre(x + kSymbol / 2, face.center().y());
    ui::paintSymbol(painter, systemImage,
                    QRectF(symbolCentre.x() - symbolSize / 2, symbolCentre.y() - symbolSize / 2,
                           symbolSize, symbolSize),
                    Qt::white, ui::kSymbolBold);
    x += kSymbol + 6;
    painter.setPen(Qt::white);
    ui::drawInterfaceText(painter, QRectF(x, face.top(), textWidth + 1, face.height()),
                          Qt::AlignVCenter | Qt::AlignLeft, title, font());
    painter.restore();
}

// DrawerIconButton -------------------------------------------------------------------------

DrawerIconButton::DrawerIconButton(std::string systemImage, const QString& help,
                                   const QString& label, QWidget* parent)
    : NotchHoverButton(parent), m_systemImage(std::move(systemImage)) {
    setToolTip(help);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

QSize DrawerIconButton::sizeHint() const { return {34, 34}; }

bool DrawerIconButton::hitButton(const QPoint& pos) const {
    const QPointF d = QPointF(pos) - QRectF(rect()).center();
    return std::hypot(d.x(), d.y()) <= 16;
}

void DrawerIconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double hover = hoverProgress();
    const QRectF circle(QRectF(rect()).center() - QPointF(16, 16), QSizeF(32, 32));
    if (!isEnabled()) painter.setOpacity(kControlDisabledOpacity);
    else scaleAbout(painter, circle, 1 + 0.04 * hover);
    painter.setPen(QPen(controlWhite(0.10), 0.5));
    painter.setBrush(controlWhite(0.08 + 0.10 * hover));
    painter.drawEllipse(circle.adjusted(0.25, 0.25, -0.25, -0.25));
    constexpr double kSymbol = 13;
    ui::paintSymbol(painter, m_systemImage,
                    QRectF(circle.center() - QPointF(kSymbol / 2, kSymbol / 2), QSizeF(kSymbol, kSymbol)),
                    Qt::white, ui::kSymbolBold);
}

// InputBadge -------------------------------------------------------------------------------

InputBadge::InputBadge(std::string systemImage, const QString& help, QWidget* parent)
    : QWidget(parent), m_systemImage(std::move(systemImage)) {
    setToolTip(help);
    setAccessibleName(help);
    setFixedSize(30, 28);
    NotchInteractiveRectsKey::report(this);
}

void InputBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    constexpr double kSymbol = 12;
    ui::paintSymbol(painter, m_systemImage,
                    QRectF(QRectF(rect()).center() - QPointF(kSymbol / 2, kSymbol / 2),
                           QSizeF(kSymbol, kSymbol)),
                    controlWhite(0.9), ui::kSymbolSemibold);
}

}  // namespace notch
