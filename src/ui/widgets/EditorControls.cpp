#include "ui/widgets/EditorControls.h"

#include <algorithm>

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "ui/ColorMix.h"
#include "ui/DesignTokens.h"
#include "ui/InterfaceText.h"
#include "ui/Shadow.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/AccessibleCells.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/EditorKitLogic.h"
#include "ui/widgets/InspectorViews.h"

namespace ui {

namespace {


void paintShadowedCircle(QPainter& p, const QRectF& circle, double shadowAlpha, double radius, double dy) {
    QPainterPath disc;
    disc.addEllipse(circle);
    paintShadow(p, disc, ShadowStyle{Qt::black, shadowAlpha, radius, QPointF(0, dy)});
    p.fillPath(disc, Qt::white);
}

}  // namespace

// --- switch --------------------------------------------------------------------------------

EditorSwitch::EditorSwitch(const std::string& title, QWidget* parent)
    : QAbstractButton(parent), m_motion(new MotionAnimation(
                                   [this](double x) {
                                       m_knob = x;
                                       update();
                                   },
                                   2, this)) {
    setCheckable(true);
    setFixedSize(34, 20);
    setAccessibleName(QString::fromStdString(title));
    // Tab reaches the kit's buttons; a click leaves the keyboard focus where it was (the canvas).
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::toggled, this, [this](bool) { moveKnob(); });
}

void EditorSwitch::setOn(bool on) { setChecked(on); }

void EditorSwitch::nextCheckState() {
    setChecked(!isChecked());
    if (onChange) onChange(isChecked());
}

void EditorSwitch::moveKnob() {
    m_motion->animateTo(isChecked() ? 16 : 2, SpringCurve{0.26, 0.86, 0}, editorReduceMotion() || !isVisible());
}

void EditorSwitch::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void EditorSwitch::leaveEvent(QEvent* event) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void EditorSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(kEditorDisabledOpacity);
    QPainterPath track;
    track.addRoundedRect(QRectF(0, 0, 34, 20), 10, 10);
    const double off = (isDark(this) ? 0.2 : 0.15) + (m_hovered ? 0.05 : 0);
    // The track's colour moves with the knob.
    const double on = std::clamp((m_knob - 2) / 14, 0.0, 1.0);
    const QColor offFill = alpha(tokens::textPrimary.resolve(this), off);
    p.fillPath(track, on >= 1 ? tokens::accent.resolve(this) : on <= 0 ? offFill : mixPerceptual(offFill, tokens::accent.resolve(this), on));
    paintShadowedCircle(p, QRectF(m_knob, 2, 16, 16), 0.28, 1.2, 0.5);
}

InspectorSwitch::InspectorSwitch(const std::string& title, bool isOn, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(makeInspectorLabel(title, this));
    row->addStretch(1);
    m_switch = new EditorSwitch(title, this);
    m_switch->setOn(isOn);
    row->addWidget(m_switch);
}

// --- soft button ---------------------------------------------------------------------------

EditorSoftButton::EditorSoftButton(const std::string& title, const std::string& symbol, Role role, bool isProminent,
                                   QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_role(role), m_isProminent(isProminent), m_hover(this),
      m_down(new MotionAnimation([this](double) { update(); }, 0, this)) {
    const auto press = [this](bool down) { m_down->animateTo(down ? 1 : 0, EaseCurve{EaseCurve::Kind::easeOut, 0.1}); };
    connect(this, &QAbstractButton::pressed, this, [press] { press(true); });
    connect(this, &QAbstractButton::released, this, [press] { press(false); });
    setText(QString::fromStdString(title));
    setFont(interfaceFont(12.5, QFont::Medium));
    setFixedHeight(32);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
}

QSize EditorSoftButton::sizeHint() const {
    return {fontMetrics().horizontalAdvance(text()) + 20 + 20, 32};
}

double EditorSoftButton::fillOpacity() const {
    // 0.07 while pressed, else 0.04 while hovered, each fading in and out.
    const double down = std::clamp(m_down->value(), 0.0, 1.0);
    const double term = 0.07 * down + 0.04 * m_hover.value() * (1 - down);
    if (m_isProminent) return (isDark(this) ? 0.2 : 0.12) + term;
    return (isDark(this) ? 0.09 : 0.06) + term;
}

QColor EditorSoftButton::labelColor() const {
    if (m_role == Role::destructive) return tokens::danger.resolve(this);
    if (m_isProminent) return tokens::accent.resolve(this);
    return tokens::textPrimary.resolve(this);
}

void EditorSoftButton::enterEvent(QEnterEvent* event) {
    m_hover.setHovered(true);
    QAbstractButton::enterEvent(event);
}

void EditorSoftButton::leaveEvent(QEvent* event) {
    m_hover.setHovered(false);
    QAbstractButton::leaveEvent(event);
}

void EditorSoftButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(kEditorDisabledOpacity);
    if (const double scale = 1 - 0.015 * std::clamp(m_down->value(), 0.0, 1.0); scale != 1) {
        p.translate(rect().center());
        p.scale(scale, scale);
        p.translate(-rect().center());
    }
    QPainterPath face;
    face.addRoundedRect(QRectF(rect()), 10, 10);
    const QColor base = m_isProminent ? tokens::accent.resolve(this) : tokens::textPrimary.resolve(this);
    p.fillPath(face, alpha(base, fillOpacity()));
    const QColor ink = labelColor();
    const int textWidth = fontMetrics().horizontalAdvance(text());
    const double total = 14 + 6 + textWidth;
    double x = (width() - total) / 2;
    paintSymbol(p, m_symbol, QRectF(x, height() / 2.0 - 7, 14, 14), ink, kSymbolSemibold);
    p.setPen(ink);
    ui::drawInterfaceText(p, QRectF(x + 20, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text(), p.font());
}

// --- icon button ---------------------------------------------------------------------------

EditorIconButton::EditorIconButton(const std::string& symbol, const std::string& help, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_hover(this), m_press(0.9, this) {
    setFixedSize(26, 24);
    setToolTip(QString::fromStdString(help));
    setAccessibleName(QString::fromStdString(help));
    setFocusPolicy(Qt::TabFocus);
    m_press.follow(this);
}

void EditorIconButton::enterEvent(QEnterEvent* event) {
    m_hover.setHovered(true);
    QAbstractButton::enterEvent(event);
}

void EditorIconButton::leaveEvent(QEvent* event) {
    m_hover.setHovered(false);
    QAbstractButton::leaveEvent(event);
}

void EditorIconButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(kEditorDisabledOpacity);
    m_press.applyTo(p, rect().center());
    const double hover = m_hover.value();
    if (isEnabled() && hover > 0) {
        QPainterPath plate;
        plate.addRoundedRect(QRectF(rect()), 8, 8);
        p.fillPath(plate, alpha(tokens::textPrimary.resolve(this), (isDark(this) ? 0.12 : 0.07) * hover));
    }
    const QColor ink = mixPerceptual(tokens::textSecondary.resolve(this), tokens::textPrimary.resolve(this), hover);
    paintSymbol(p, m_symbol, QRectF(6, 5, 14, 14), ink, kSymbolSemibold);
}

// --- choice tile ---------------------------------------------------------------------------

ChoiceTile::ChoiceTile(const std::string& title, const std::string& symbol, bool isSelected, std::optional<QColor> tint,
                       QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_selected(isSelected), m_tint(tint), m_hover(this), m_press(0.95, this) {
    setText(QString::fromStdString(title));
    setAccessibleName(text());
    setFixedHeight(56);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleChoice(*this, [this] { return m_selected; }, 11);
    m_press.follow(this);
}

void ChoiceTile::setSelected(bool selected) {
    if (selected == m_selected) return;
    m_selected = selected;
    update();
}

double ChoiceTile::fillOpacity() const {
    const double base = isDark(this) ? 0.07 : 0.045;
    return base + (m_selected ? 0.06 : 0.04 * m_hover.value());
}

void ChoiceTile::enterEvent(QEnterEvent* event) {
    m_hover.setHovered(true);
    QAbstractButton::enterEvent(event);
}

void ChoiceTile::leaveEvent(QEvent* event) {
    m_hover.setHovered(false);
    QAbstractButton::leaveEvent(event);
}

void ChoiceTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(kEditorDisabledOpacity);
    m_press.applyTo(p, rect().center());
    const QRectF bounds = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    QPainterPath tile;
    tile.addRoundedRect(bounds, 11, 11);
    const QColor primary = tokens::textPrimary.resolve(this);
    p.fillPath(tile, alpha(primary, fillOpacity()));
    if (m_selected) {
        p.setPen(QPen(alpha(primary, 0.9), 1.5));
        p.drawPath(tile);
    }
    const QColor titleInk = m_selected ? primary : tokens::textSecondary.resolve(this);
    const QColor glyphInk = m_tint.value_or(titleInk);
    paintSymbol(p, m_symbol, QRectF(width() / 2.0 - 8, 10, 16, 16), glyphInk, kSymbolSemibold);
    QFont font = interfaceFont(11.5, QFont::Medium);
    p.setFont(font);
    p.setPen(titleInk);
    ui::drawFittedInterfaceText(p, QRectF(4, 30, width() - 8, 18), Qt::AlignCenter, text(), p.font(), 0.8);
}

}  // namespace ui
