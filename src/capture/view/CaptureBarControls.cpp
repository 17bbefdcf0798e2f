#include "capture/view/CaptureBarControls.h"

#include <algorithm>
#include <cmath>

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "notch/NotchRecordingPill.h"
#include "ui/DesignTokens.h"
#include "ui/InterfaceText.h"
#include "ui/SymbolIcons.h"

namespace capture {

namespace {

constexpr double kControlHeight = 40;
constexpr double kPadding = 13;
constexpr double kSpacing = 7;
constexpr double kIconBox = 20;
constexpr double kTitleMaxWidth = 110;
constexpr double kValueMaxWidth = 130;
constexpr double kPressedScale = 0.95;
// The live meter is redrawn 30 times a second.
constexpr int kMeterFrameMs = 33;

double textWidth(const QFont& font, const QString& text, double limit) {
    return std::min(limit, std::ceil(ui::InterfaceTextMetrics(font).horizontalAdvance(text)));
}

void paintIcon(QPainter& painter, std::string_view name, const QRectF& box, const QColor& color,
               double size, double stroke = ui::kSymbolRegular) {
    const QRectF glyph(box.center().x() - size / 2, box.center().y() - size / 2, size, size);
    ui::paintSymbol(painter, name, glyph, color, stroke);
}

void paintText(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
               const QColor& color, Qt::TextElideMode elide = Qt::ElideRight) {
    painter.setFont(font);
    painter.setPen(color);
    const QString shown = ui::InterfaceTextMetrics(font).elidedText(text, elide, rect.width() + 0.5);
    ui::drawInterfaceText(painter, rect, Qt::AlignLeft | Qt::AlignVCenter, shown, painter.font());
}

}  // namespace

QFont barFont(double size, QFont::Weight weight) {
    return ui::interfaceFont(size, weight);
}

QColor barWhite(double opacity) { return QColor::fromRgbF(1, 1, 1, static_cast<float>(opacity)); }

QPainterPath capsulePath(const QRectF& rect) {
    QPainterPath path;
    const double radius = std::min(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

constexpr double kSmallKeycapMinimumWidth = 15;

double keycapWidth(const QString& key, KeycapSize size) {
    const bool small = size == KeycapSize::small;
    const QFont font = barFont(small ? 9.5 : 10.5, QFont::DemiBold);
    const double minimum = small ? kSmallKeycapMinimumWidth : 18;
    const double padding = small ? 4 : 5;
    return std::max(minimum, std::ceil(ui::InterfaceTextMetrics(font).horizontalAdvance(key)) + 2 * padding);
}

void paintKeycap(QPainter& painter, const QRectF& rect, const QString& key, KeycapSize size) {
    const QFont font = barFont(size == KeycapSize::small ? 9.5 : 10.5, QFont::DemiBold);
    painter.setPen(Qt::NoPen);
    painter.setBrush(barWhite(0.14));
    painter.drawRoundedRect(rect, 4, 4);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(barWhite(0.1), 0.5));
    painter.drawRoundedRect(rect.adjusted(0.25, 0.25, -0.25, -0.25), 4, 4);
    painter.setFont(font);
    painter.setPen(barWhite(0.9));
    ui::drawInterfaceText(painter, rect, Qt::AlignCenter, key, painter.font());
}

// BarButton ------------------------------------------------------------------------------------

BarButton::BarButton(QWidget* parent)
    : QWidget(parent),
      m_stateTicker(ui::motionClock(), [this](double seconds) { return stepStates(seconds); }, this) {
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
    m_meterTick.setInterval(kMeterFrameMs);
    connect(&m_meterTick, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void BarButton::setState(int index, bool on, StateChange change) {
    ui::MotionValue& state = m_states[index];
    const double target = on ? 1 : 0;
    if (!m_stateKnown[index] || change == StateChange::atOnce) {
        m_stateKnown[index] = true;
        state.jumpTo(target);
        return;
    }
    if (state.target() == target) return;
    state.animateTo(target, ui::quickEase);
    m_stateTicker.start();
}

void BarButton::replayState(int index) {
    m_stateKnown[index] = true;
    m_states[index].jumpTo(0);
    m_states[index].animateTo(1, ui::quickEase);
    m_stateTicker.start();
}

bool BarButton::stepStates(double seconds) {
    bool moving = false;
    for (ui::MotionValue& state : m_states) moving = state.step(seconds) || moving;
    statesMoved();
    update();
    return moving;
}

void BarButton::settle() {
    for (ui::MotionValue& state : m_states) state.jumpTo(state.target());
    m_stateTicker.stop();
    statesMoved();
    update();
}

double BarButton::blended(const std::function<double(bool hovered, bool a, bool b)>& look, int a,
                          int b) const {
    const double weights[3] = {std::clamp(hoverAmount(), 0.0, 1.0), std::clamp(stateAmount(a), 0.0, 1.0),
                               std::clamp(stateAmount(b), 0.0, 1.0)};
    double value = 0;
    for (int corner = 0; corner < 8; ++corner) {
        double weight = 1;
        for (int axis = 0; axis < 3; ++axis) {
            const bool on = (corner >> axis) & 1;
            weight *= on ? weights[axis] : 1 - weights[axis];
        }
        if (weight > 0) value += weight * look(corner & 1, (corner >> 1) & 1, (corner >> 2) & 1);
    }
    return value;
}

void BarButton::setMeterFeed(std::function<MeterSample()> feed) {
    m_meterFeed = std::move(feed);
    updateMeterTicks();
}

void BarButton::updateMeterTicks() {
    const bool ticks = m_meterFeed && showsMeter() && isVisible();
    if (ticks && !m_meterTick.isActive()) m_meterTick.start();
    if (!ticks) m_meterTick.stop();
}

void BarButton::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateMeterTicks();
}

void BarButton::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateMeterTicks();
}

std::array<double, 5> BarButton::meterBarHeights() const {
    const MeterSample sample = m_meterFeed ? m_meterFeed() : MeterSample{};
    return notch::recording_pill::meterBarHeights(std::clamp(sample.level, 0.0f, 1.0f), sample.time);
}

void BarButton::paintMeter(QPainter& painter, const QRectF& box, double scale) const {
    constexpr double kBarWidth = 2.5;
    constexpr double kBarSpacing = 2;
    painter.save();
    painter.translate(box.center());
    painter.scale(scale, scale);
    painter.setPen(Qt::NoPen);
    painter.setBrush(barWhite(0.92));
    const auto heights = meterBarHeights();
    const double total = heights.size() * kBarWidth + (heights.size() - 1) * kBarSpacing;
    double x = -total / 2;
    for (const double h : heights) {
        painter.drawRoundedRect(QRectF(x, -h / 2, kBarWidth, h), kBarWidth / 2, kBarWidth / 2);
        x += kBarWidth + kBarSpacing;
    }
    painter.restore();
}

void BarButton::click() {
    if (m_action) {
        // The action may rebuild or hide this control: keep a copy.
        auto action = m_action;
        action();
    }
}

void BarButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (const double press = std::clamp(pressAmount(), 0.0, 1.0); press > 0) {
        const double scale = 1 - (1 - kPressedScale) * press;
        const QPointF center = QRectF(rect()).center();
        painter.translate(center);
        painter.scale(scale, scale);
        painter.translate(-center);
    }
    paintContent(painter);
}

void BarButton::setHovered(bool hovered) {
    if (hovered == m_hovered) return;
    m_hovered = hovered;
    setState(kHoverState, hovered);
    update();
    hoveredChanged();
}

void BarButton::enterEvent(QEnterEvent* event) {
    setHovered(isInHitShape(event->position()));
    QWidget::enterEvent(event);
}

void BarButton::leaveEvent(QEvent* event) {
    setHovered(false);
    QWidget::leaveEvent(event);
}

void BarButton::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressed) setHovered(isInHitShape(event->position()));
    QWidget::mouseMoveEvent(event);
}

void BarButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    if (!isInHitShape(event->position())) return event->ignore();
    m_pressed = true;
    setState(kPressState, true);
    update();
    event->accept();
}

void BarButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_pressed) return QWidget::mouseReleaseEvent(event);
    m_pressed = false;
    setState(kPressState, false);
    update();
    event->accept();
    if (isInHitShape(event->position())) click();
}

// BarTile --------------------------------------------------------------------------------------

namespace {

// A key cap on its own, so that it can reach past the control it belongs to.
class KeycapBadge final : public QWidget {
public:
    explicit KeycapBadge(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    void setKey(const QString& key) {
        m_key = key;
        update();
    }
    // It fades in and out with the tile's hover.
    void setOpacity(double opacity) {
        if (opacity == m_opacity) return;
        m_opacity = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setOpacity(m_opacity);
        paintKeycap(painter, QRectF(rect()), m_key, KeycapSize::small);
    }

private:
    QString m_key;
    double m_opacity = 1;
};

constexpr double kKeycapRight = 5;  // past the tile's trailing edge
constexpr double kKeycapUp = 10;    // above the tile's top edge
constexpr double kSmallKeycapHeight = 15;

}  // namespace

BarTile::BarTile(QWidget* parent) : BarButton(parent) {
    setFixedHeight(static_cast<int>(kControlHeight));
}

BarTile::~BarTile() { delete m_keycap.data(); }

const QWidget* BarTile::keycap() const {
    return m_keycap && m_keycap->isVisible() ? m_keycap.data() : nullptr;
}

void BarTile::placeKeycap() {
    const double hover = std::clamp(hoverAmount(), 0.0, 1.0);
    const bool shows = m_look.keyLabel && (isHovered() || hover > 0) && isVisible() && window() != this;
    if (!shows) {
        if (m_keycap) m_keycap->hide();
        return;
    }
    if (!m_keycap || m_keycap->parentWidget() != window()) {
        delete m_keycap.data();
        m_keycap = new KeycapBadge(window());
    }
    auto* badge = static_cast<KeycapBadge*>(m_keycap.data());
    badge->setKey(*m_look.keyLabel);
    badge->setOpacity(hover);
    const double w = keycapWidth(*m_look.keyLabel, KeycapSize::small);
    // A one-letter cap sits over the capsule's rounded corner. A word ("Shift") reaches along
    // its straight top edge instead, so it rises until it clears the tile.
    const double up = w > kSmallKeycapMinimumWidth ? kSmallKeycapHeight + 1 : kKeycapUp;
    const QPointF corner = mapTo(window(), QPointF(width(), 0));
    badge->setGeometry(QRectF(corner.x() + kKeycapRight - w, corner.y() - up, w,
                              kSmallKeycapHeight)
                           .toAlignedRect());
    badge->raise();
    badge->show();
}

void BarTile::enterEvent(QEnterEvent* event) {
    BarButton::enterEvent(event);
    placeKeycap();
}

void BarTile::leaveEvent(QEvent* event) {
    BarButton::leaveEvent(event);
    placeKeycap();
}

void BarTile::hideEvent(QHideEvent* event) {
    BarButton::hideEvent(event);
    if (m_keycap) m_keycap->hide();
}

void BarTile::moveEvent(QMoveEvent* event) {
    BarButton::moveEvent(event);
    if (m_keycap && m_keycap->isVisible()) placeKeycap();
}

void BarTile::setLook(const Look& look) {
    if (look == m_look) return;
    const bool resized = look.title != m_look.title || look.showsChevron != m_look.showsChevron ||
                         look.showsMeter != m_look.showsMeter;
    m_look = look;
    // A highlighted tile's fill is the bar's gliding highlight, which is its motion.
    setState(kDefaultState, look.isDefault, look.highlight ? StateChange::atOnce : StateChange::eased);
    setState(kOnState, look.isOn);
    setToolTip(look.help);
    setAccessibleName(look.title);
    if (resized) updateGeometry();
    updateMeterTicks();
    update();
    if (isHovered()) placeKeycap();
}

double BarTile::fillOpacity() const {
    return blended(
        [](bool hovered, bool isDefault, bool isOn) {
            if (isDefault) return hovered ? 1.0 : 0.94;
            if (isOn) return hovered ? 0.2 : 0.15;
            return hovered ? 0.1 : 0.0;
        },
        kDefaultState, kOnState);
}

QColor BarTile::contentColor() const {
    // The default tile's dark content turns light as the tile stops being the default.
    const double light = blended([](bool hovered, bool, bool isOn) { return isOn || hovered ? 0.96 : 0.68; },
                                 kDefaultState, kOnState);
    const double dark = std::clamp(stateAmount(kDefaultState), 0.0, 1.0);
    const QColor white = barWhite(light);
    return QColor::fromRgbF(float(white.redF() * (1 - dark)), float(white.greenF() * (1 - dark)),
                            float(white.blueF() * (1 - dark)),
                            float(white.alphaF() * (1 - dark) + 0.9 * dark));
}

void BarTile::statesMoved() { placeKeycap(); }

void BarTile::hoveredChanged() { placeKeycap(); }

bool BarTile::isInHitShape(const QPointF& point) const { return capsulePath(rect()).contains(point); }

bool SourceChip::isInHitShape(const QPointF& point) const { return capsulePath(rect()).contains(point); }

QSize BarTile::sizeHint() const {
    double width = kPadding + kIconBox + kSpacing +
                   textWidth(barFont(13, QFont::Medium), m_look.title, kTitleMaxWidth);
    if (m_look.showsMeter) width += kSpacing + 16;
    if (m_look.showsChevron) width += kSpacing + 8;
    width += kPadding;
    return {static_cast<int>(std::ceil(width)), static_cast<int>(kControlHeight)};
}

void BarTile::paintContent(QPainter& painter) {
    const QRectF bounds = rect();
    if (const double fill = fillOpacity(); fill > 0 && !m_look.highlight) {
        painter.fillPath(capsulePath(bounds), barWhite(fill));
    }
    const QColor content = contentColor();
    double x = kPadding;
    const double midY = bounds.center().y();
    paintIcon(painter, m_look.systemImage, QRectF(x, midY - 10, kIconBox, kIconBox), content, 15,
              ui::kSymbolMedium);
    x += kIconBox + kSpacing;
    const QFont font = barFont(13, QFont::Medium);
    const double titleWidth = textWidth(font, m_look.title, kTitleMaxWidth);
    paintText(painter, QRectF(x, 0, titleWidth, bounds.height()), m_look.title, font, content);
    x += titleWidth;
    if (m_look.showsMeter) {
        x += kSpacing;
        paintMeter(painter, QRectF(x, midY - 5.5, 16, 11), 0.7);
        x += 16;
    }
    if (m_look.showsChevron) {
        x += kSpacing;
        QColor chevron = content;
        chevron.setAlphaF(chevron.alphaF() * 0.55f);
        paintIcon(painter, "chevron.down", QRectF(x, midY - 4, 8, 8), chevron, 8.5, ui::kSymbolBold);
    }
}

// BarIconButton --------------------------------------------------------------------------------

BarIconButton::BarIconButton(std::string systemImage, const QString& help, QWidget* parent)
    : BarButton(parent), m_systemImage(std::move(systemImage)) {
    setFixedSize(36, 36);
    setToolTip(help);
    setAccessibleName(help);
}

void BarIconButton::paintContent(QPainter& painter) {
    const QRectF bounds = rect();
    const double hover = std::clamp(hoverAmount(), 0.0, 1.0);
    if (hover > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(barWhite(0.12 * hover));
        painter.drawEllipse(bounds);
    }
    paintIcon(painter, m_systemImage, bounds, barWhite(0.6 + 0.35 * hover), 12, ui::kSymbolSemibold);
}

// ConfirmButton --------------------------------------------------------------------------------

ConfirmButton::ConfirmButton(const QString& title, QColor tint, bool showsDot, double height,
                             QWidget* parent)
    : BarButton(parent), m_title(title), m_tint(tint), m_showsDot(showsDot), m_height(height) {
    setFixedHeight(static_cast<int>(height));
    setToolTip(title + " (Return)");
    setAccessibleName(title);
}

QSize ConfirmButton::sizeHint() const {
    const double titleWidth = std::ceil(ui::InterfaceTextMetrics(barFont(14, QFont::DemiBold)).horizontalAdvance(m_title));
    const double width = 16 + (m_showsDot ? 9 + 8 : 0) + titleWidth + 8 + 20 + 12;
    return {static_cast<int>(width), static_cast<int>(m_height)};
}

void ConfirmButton::paintContent(QPainter& painter) {
    const QRectF bounds = rect();
    QColor fill = m_tint;
    fill.setAlphaF(float(0.92 + 0.08 * std::clamp(hoverAmount(), 0.0, 1.0)));
    painter.fillPath(capsulePath(bounds), fill);
    double x = 16;
    const double midY = bounds.center().y();
    painter.setPen(Qt::NoPen);
    if (m_showsDot) {
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(x, midY - 4.5, 9, 9));
        x += 9 + 8;
    }
    const QFont font = barFont(14, QFont::DemiBold);
    const double titleWidth = std::ceil(ui::InterfaceTextMetrics(font).horizontalAdvance(m_title));
    paintText(painter, QRectF(x, 0, titleWidth, bounds.height()), m_title, font, Qt::white);
    x += titleWidth + 8;
    const QRectF glyph(x, midY - 9, 20, 18);
    painter.setPen(Qt::NoPen);
    painter.setBrush(barWhite(0.16));
    painter.drawRoundedRect(glyph, 4.5, 4.5);
    paintIcon(painter, "return", glyph, barWhite(0.7), 10, ui::kSymbolSemibold);
}

// SourceChip -----------------------------------------------------------------------------------

SourceChip::SourceChip(QWidget* parent) : BarButton(parent) {
    setFixedHeight(static_cast<int>(kControlHeight));
}

void SourceChip::setLook(const Look& look) {
    if (look == m_look) return;
    const bool statusChanged = look.status != m_look.status;
    m_look = look;
    setState(kActiveState, look.isActive);
    setState(kOpenState, look.isOpen);
    if (statusChanged && look.status) replayState(kStatusState);
    setToolTip(look.help);
    setAccessibleName(look.label);
    setAccessibleDescription(accessibleValue());
    updateGeometry();
    updateMeterTicks();
    update();
}

double SourceChip::fillOpacity() const {
    return blended(
        [](bool hovered, bool isActive, bool isOpen) {
            if (isOpen) return 0.16;
            if (isActive) return hovered ? 0.15 : 0.1;
            return hovered ? 0.08 : 0.0;
        },
        kActiveState, kOpenState);
}

QString SourceChip::accessibleValue() const {
    return m_look.isActive ? m_look.value : QStringLiteral("Off");
}

QSize SourceChip::sizeHint() const {
    const QFont font = barFont(13, m_look.isActive ? QFont::Medium : QFont::Normal);
    double width = kPadding + kIconBox + kSpacing + textWidth(font, m_look.value, kValueMaxWidth);
    if (m_look.showsMeter) width += kSpacing + 18;
    if (m_look.status) {
        width += kSpacing + 6 + 4 +
                 std::ceil(ui::InterfaceTextMetrics(barFont(11.5, QFont::Medium)).horizontalAdvance(m_look.status->text));
    }
    if (m_look.showsChevron) width += kSpacing + 8;
    width += kPadding;
    return {static_cast<int>(std::ceil(width)), static_cast<int>(kControlHeight)};
}

void SourceChip::paintContent(QPainter& painter) {
    const QRectF bounds = rect();
    if (const double fill = fillOpacity(); fill > 0) painter.fillPath(capsulePath(bounds), barWhite(fill));
    const QColor content = barWhite(blended(
        [](bool hovered, bool isActive, bool isOpen) { return isActive ? 0.96 : (hovered || isOpen ? 0.85 : 0.56); },
        kActiveState, kOpenState));
    const double midY = bounds.center().y();
    double x = kPadding;
    const std::string& icon =
        m_look.isActive || !m_look.offImage ? m_look.systemImage : *m_look.offImage;
    paintIcon(painter, icon, QRectF(x, midY - 10, kIconBox, kIconBox), content, 15, ui::kSymbolMedium);
    x += kIconBox + kSpacing;
    const QFont font = barFont(13, m_look.isActive ? QFont::Medium : QFont::Normal);
    const double valueWidth = textWidth(font, m_look.value, kValueMaxWidth);
    paintText(painter, QRectF(x, 0, valueWidth, bounds.height()), m_look.value, font, content);
    x += valueWidth;
    if (m_look.showsMeter) {
        x += kSpacing;
        paintMeter(painter, QRectF(x, midY - 6.5, 18, 13), 0.82);
        x += 18;
    }
    if (m_look.status) {
        x += kSpacing;
        painter.save();
        painter.setOpacity(painter.opacity() * statusOpacity());
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_look.status->color);
        painter.drawEllipse(QRectF(x, midY - 3, 6, 6));
        x += 6 + 4;
        const QFont statusFont = barFont(11.5, QFont::Medium);
        const double w = std::ceil(ui::InterfaceTextMetrics(statusFont).horizontalAdvance(m_look.status->text));
        paintText(painter, QRectF(x, 0, w, bounds.height()), m_look.status->text, statusFont,
                  m_look.status->color);
        painter.restore();
        x += w;
    }
    if (m_look.showsChevron) {
        x += kSpacing;
        const QRectF box(x, midY - 4, 8, 8);
        painter.save();
        // It turns over as the menu opens.
        painter.translate(box.center());
        painter.rotate(180 * std::clamp(stateAmount(kOpenState), 0.0, 1.0));
        painter.translate(-box.center());
        QColor chevron = content;
        chevron.setAlphaF(float(blended([](bool hovered, bool, bool isOpen) { return isOpen || hovered ? 0.8 : 0.35; },
                                        kActiveState, kOpenState)));
        paintIcon(painter, "chevron.down", box, chevron, 8.5, ui::kSymbolBold);
        painter.restore();
    }
}

// Passive pieces -------------------------------------------------------------------------------

BarDivider::BarDivider(QWidget* parent) : QWidget(parent) {
    setFixedSize(13, 20);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BarDivider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(capsulePath(QRectF(6, 0, 1, 20)), barWhite(0.1));
}

KeyHint::KeyHint(const QString& key, const QString& text, QWidget* parent)
    : QWidget(parent), m_key(key), m_text(text) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(sizeHint());
}

QSize KeyHint::sizeHint() const {
    const double width = keycapWidth(m_key, KeycapSize::regular) + 4 +
                         std::ceil(ui::InterfaceTextMetrics(barFont(11.5, QFont::Medium)).horizontalAdvance(m_text));
    return {static_cast<int>(width), 18};
}

void KeyHint::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double cap = keycapWidth(m_key, KeycapSize::regular);
    paintKeycap(painter, QRectF(0, 0, cap, 18), m_key, KeycapSize::regular);
    paintText(painter, QRectF(cap + 4, 0, width() - cap - 4, 18), m_text,
              barFont(11.5, QFont::Medium), barWhite(0.55));
}

}  // namespace capture
