#include "studio/view/StudioInspectorViews.h"

#include <algorithm>

#include <QBoxLayout>
#include <QtMath>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "studio/model/RecordingStudioModel.h"
#include "ui/DesignTokens.h"
#include "ui/InterfaceText.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/InspectorViews.h"

namespace studio {

namespace {

QFont headerButtonFont() { return ui::interfaceFont(11.5, QFont::DemiBold); }

}  // namespace

// --- Header button

StudioHeaderButton::StudioHeaderButton(const std::string& title, const std::string& systemImage,
                                       std::function<void()> action, QWidget* parent)
    : StudioHoverButton(parent), m_symbol(systemImage), m_press(0.95, this) {
    setText(QString::fromStdString(title));
    setAccessibleName(text());
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(24);
    m_press.follow(this);
    if (action) connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

QSize StudioHeaderButton::sizeHint() const {
    const int textWidth = qCeil(ui::InterfaceTextMetrics(headerButtonFont()).horizontalAdvance(text()));
    return {10 + 12 + 5 + textWidth + 10, 24};
}

void StudioHeaderButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    m_press.applyTo(p, rect().center());
    const QColor primary = ui::tokens::textPrimary.resolve(this);
    const QRectF bounds = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    // The hover eases both the capsule and the title in and out.
    const double hover = hoverAmount();
    p.fillPath(capsule, ui::alpha(primary, 0.07 + 0.05 * hover));
    p.setPen(QPen(ui::alpha(primary, 0.08), 0.5));
    p.drawPath(capsule);
    const QColor ink = ui::alpha(primary, 0.85 + 0.15 * hover);
    ui::paintSymbol(p, m_symbol, QRectF(10, 6, 12, 12), ink, ui::kSymbolSemibold);
    p.setPen(ink);
    ui::drawInterfaceText(p, QRectF(27, 0, width() - 37, height()), Qt::AlignVCenter | Qt::AlignLeft, text(),
                          headerButtonFont());
}


// --- Clip scope banner

ClipScopeBanner::ClipScopeBanner(int clipNumber, bool isOwn, const std::string& customizeHelp,
                                 std::function<void(bool)> onChange, QWidget* parent)
    : QWidget(parent), m_number(std::to_string(clipNumber)), m_customizeHelp(customizeHelp), m_isOwn(isOwn) {
    setObjectName("clipScopeBanner");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 12);
    row->setSpacing(10);
    auto* label = new ui::TokenLabel("Applies to", ui::tokens::textTertiary, this);
    label->setFont(ui::interfaceFont(12, QFont::Medium));
    row->addWidget(label);
    row->addStretch(1);
    row->addSpacing(6);
    m_chips = new ui::LookChips({"All clips", "Clip " + m_number + " only"}, isOwn ? 1 : 0, false, this);
    m_chips->setSelectionSpring({0.2, 0.85, 0});
    m_chips->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_chips->onSelect = [this, onChange = std::move(onChange)](int index) {
        const bool picked = index == 1;
        if (picked != m_isOwn && onChange) onChange(picked);
    };
    updateHelp();
    row->addWidget(m_chips);
}

void ClipScopeBanner::setOwn(bool isOwn) {
    if (isOwn == m_isOwn) return;
    m_isOwn = isOwn;
    m_chips->setSelected(isOwn ? 1 : 0);
    updateHelp();
}

void ClipScopeBanner::updateHelp() {
    m_chips->setToolTip(QString::fromStdString(
        m_isOwn ? "Put Clip " + m_number + " back on the look every clip shares" : m_customizeHelp));
}

// --- Keys glyph and tile

void paintKeysPlaceGlyph(QPainter& p, StudioKeys keys, const QRectF& frame, const QColor& ink) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF screen(frame.center().x() - 16, frame.center().y() - 11, 32, 22);
    p.setPen(QPen(ink, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(screen.adjusted(0.7, 0.7, -0.7, -0.7), 3.5, 3.5);
    if (keys == StudioKeys::off) {
        p.translate(screen.center());
        p.rotate(-50);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawRoundedRect(QRectF(-0.7, -13, 1.4, 26), 0.7, 0.7);
    } else {
        // A keycap with a shortcut in this desktop's words: 3 points beside the text, 1 above and
        // below it, inside the ring.
        const QFont font = ui::interfaceFont(6.5, QFont::Bold);
        const QString cap = QStringLiteral("Ctrl+K");
        const ui::InterfaceTextMetrics metrics(font);
        const QSizeF ring(metrics.horizontalAdvance(cap) + 6, metrics.ascent() + metrics.descent() + 2);
        const double y = keys == StudioKeys::top ? screen.top() + 3 : screen.bottom() - 3 - ring.height();
        const QRectF keycap(screen.center().x() - ring.width() / 2, y, ring.width(), ring.height());
        p.setPen(QPen(ink, 1));
        p.drawRoundedRect(keycap.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
        ui::drawInterfaceText(p, keycap, Qt::AlignCenter, cap, font);
    }
    p.restore();
}

KeysChoiceTile::KeysChoiceTile(StudioKeys keys, bool isSelected, QWidget* parent)
    : ui::ChoiceTile(std::string(keysTitle(keys)), "", isSelected, std::nullopt, parent), m_keys(keys) {}

void KeysChoiceTile::paintEvent(QPaintEvent* event) {
    ui::ChoiceTile::paintEvent(event);
    QPainter p(this);
    const QColor ink = isSelected() ? ui::tokens::textPrimary.resolve(this) : ui::tokens::textSecondary.resolve(this);
    paintKeysPlaceGlyph(p, m_keys, QRectF(0, 5, width(), 22), ink);
}

}  // namespace studio
