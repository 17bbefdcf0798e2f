#include "settings/view/SettingsControls.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <QDesktopServices>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "settings/view/NotchSettingsForm.h"
#include "ui/DesignTokens.h"
#include "ui/InterfaceText.h"
#include "ui/Shadow.h"
#include "ui/SymbolIcons.h"
#include "ui/ColorMix.h"
#include "ui/widgets/AccessibleCells.h"
#include "ui/widgets/AccessibleSelection.h"
#include "ui/widgets/EditorControls.h"

namespace settings {

namespace {

constexpr double kControlFrameSeconds = 1.0 / 60.0;

QColor ink(const QWidget* widget, double opacity) { return ui::tokens::ink.resolve(ui::appearanceFor(widget), opacity); }

// A stroke of `width` drawn inside the rounded rectangle's edge.
void strokeInside(QPainter& painter, const QRectF& rect, double radius, const QColor& color, double width) {
    if (color.alpha() == 0 || width <= 0) return;
    QPen pen(color, width);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const double inset = width / 2;
    painter.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), radius - inset, radius - inset);
}

QColor secondaryText(const QWidget* widget) { return ui::tokens::textSecondary.resolve(ui::appearanceFor(widget)); }
QColor primaryText(const QWidget* widget) { return ui::tokens::textPrimary.resolve(ui::appearanceFor(widget)); }

void setControlTextColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

}  // namespace

HoverFade::HoverFade(QWidget& owner) : m_owner(owner) {
    m_tick.setInterval(16);
    QObject::connect(&m_tick, &QTimer::timeout, &owner, [this] {
        if (!m_value.step(kControlFrameSeconds, ui::quickEase)) m_tick.stop();
        m_owner.update();
    });
}

void HoverFade::setHovered(bool hovered) {
    if (hovered == m_hovered) return;
    m_hovered = hovered;
    m_value.setTarget(hovered ? 1.0 : 0.0);
    if (!m_tick.isActive()) m_tick.start();
    m_owner.update();
}

void HoverFade::setHoveredAtOnce(bool hovered) {
    m_hovered = hovered;
    m_value.jumpTo(hovered ? 1.0 : 0.0);
    m_tick.stop();
    m_owner.update();
}

SettingsRailRow::SettingsRailRow(SettingsSection section, QWidget* parent)
    : QAbstractButton(parent), m_section(section), m_hover(*this) {
    const QString name = QString::fromUtf8(title(section).data(), static_cast<qsizetype>(title(section).size()));
    setText(name);
    setAccessibleName(name);
    setCursor(Qt::PointingHandCursor);
    setCheckable(false);
    setFixedHeight(38);
    ui::setAccessibleChoice(*this, [this] { return m_selected; }, 9);
}

void SettingsRailRow::setSelected(bool selected) {
    if (selected == m_selected) return;
    m_selected = selected;
    ui::announceSelectedChanged(this);
    update();
}

void SettingsRailRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    // The selected highlight belongs to the rail, which glides it between rows.
    if (!m_selected && m_hover.amount() > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink(this, 0.05 * m_hover.amount()));
        painter.drawRoundedRect(bounds, 9, 9);
    }
    const double symbolOpacity = m_selected ? 1.0 : 0.7;
    const QRectF symbolBox(12, (bounds.height() - 20) / 2, 20, 20);
    ui::paintSymbol(painter, symbolName(m_section), symbolBox.adjusted(3, 3, -3, -3), ink(this, symbolOpacity),
                    ui::kSymbolMedium);
    const double titleOpacity = m_selected ? 1.0 : 0.72 + (0.9 - 0.72) * m_hover.amount();
    painter.setFont(ui::interfaceFont(13, m_selected ? QFont::DemiBold : QFont::Medium));
    painter.setPen(ink(this, titleOpacity));
    painter.drawText(QRectF(symbolBox.right() + 12, 0, bounds.width() - symbolBox.right() - 24, bounds.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
}

void SettingsRailRow::enterEvent(QEnterEvent* event) {
    m_hover.setHovered(true);
    QAbstractButton::enterEvent(event);
}

void SettingsRailRow::leaveEvent(QEvent* event) {
    m_hover.setHovered(false);
    QAbstractButton::leaveEvent(event);
}

SettingsSwitchRow::SettingsSwitchRow(const std::vector<std::string>& labels, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(14);
    std::vector<QString> details;
    for (std::size_t i = 1; i < labels.size(); ++i) details.push_back(QString::fromStdString(labels[i]));
    QVBoxLayout* column =
        form::rowText(this, labels.empty() ? QString() : QString::fromStdString(labels.front()), details, m_labels);
    row->addLayout(column, 1);
    row->addSpacing(8);
    m_switch = new ui::EditorSwitch(labels.empty() ? std::string() : labels.front(), this);
    m_switch->onChange = [this](bool on) {
        if (onChange) onChange(on);
    };
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    applyColors();
}

void SettingsSwitchRow::setOn(bool on) { m_switch->setOn(on); }

bool SettingsSwitchRow::isOn() const { return m_switch->isOn(); }

void SettingsSwitchRow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) applyColors();
    QWidget::changeEvent(event);
}

void SettingsSwitchRow::showEvent(QShowEvent* event) {
    applyColors();
    QWidget::showEvent(event);
}

void SettingsSwitchRow::applyColors() {
    for (std::size_t i = 0; i < m_labels.size(); ++i) {
        const QColor color = i == 0 ? primaryText(this) : secondaryText(this);
        if (m_labels[i]->palette().color(QPalette::WindowText) != color) setControlTextColor(m_labels[i], color);
    }
}

SettingsChoiceTile::SettingsChoiceTile(const QString& title, QWidget* preview, QWidget* parent)
    : QAbstractButton(parent), m_preview(preview), m_hover(*this), m_selection(*this) {
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* frame = new QWidget(this);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(3, 3, 3, 3);
    preview->setParent(frame);
    preview->setAttribute(Qt::WA_TransparentForMouseEvents);
    frameLayout->addWidget(preview);
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(frame, 0, Qt::AlignHCenter);
    m_title = new QLabel(title, this);
    m_title->setAlignment(Qt::AlignHCenter);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(m_title, 0, Qt::AlignHCenter);
    updateTitle();
    ui::setAccessibleChoice(*this, [this] { return m_selected; }, 12);
}

void SettingsChoiceTile::setSelected(bool selected) {
    if (selected == m_selected) return;
    m_selected = selected;
    if (isVisible()) {
        m_selection.setHovered(selected);
    } else {
        m_selection.setHoveredAtOnce(selected);
    }
    ui::announceSelectedChanged(this);
    updateTitle();
    update();
}

QColor SettingsChoiceTile::borderColor() const {
    const QColor hovered = ink(this, 0.18 * m_hover.amount());
    const QColor accent = ui::tokens::accent.resolve(ui::appearanceFor(this));
    if (m_selection.amount() >= 1) return accent;
    // A clear border (not hovered) fades in as the accent itself, not through black.
    QColor from = hovered;
    if (from.alpha() == 0) from = QColor(accent.red(), accent.green(), accent.blue(), 0);
    return ui::mixPerceptual(from, accent, m_selection.amount());
}

void SettingsChoiceTile::updateTitle() {
    if (!m_title) return;
    m_title->setFont(ui::interfaceFont(11, m_selected ? QFont::DemiBold : QFont::Normal));
    setControlTextColor(m_title, m_selected ? primaryText(this) : secondaryText(this));
}

void SettingsChoiceTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF border = m_preview->parentWidget()->geometry();
    strokeInside(painter, border, 12, borderColor(), 2);
}

void SettingsChoiceTile::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) updateTitle();
    QAbstractButton::changeEvent(event);
}

void SettingsChoiceTile::showEvent(QShowEvent* event) {
    updateTitle();
    QAbstractButton::showEvent(event);
}

void SettingsChoiceTile::enterEvent(QEnterEvent* event) {
    m_hover.setHovered(true);
    QAbstractButton::enterEvent(event);
}

void SettingsChoiceTile::leaveEvent(QEvent* event) {
    m_hover.setHovered(false);
    QAbstractButton::leaveEvent(event);
}

AppearanceSwatch::AppearanceSwatch(AppAppearance appearance, QWidget* parent)
    : QWidget(parent), m_appearance(appearance) {}

void AppearanceSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, rect(), m_appearance, ink(this, 0.14));
}

namespace {

struct Scene {
    QColor top, bottom, window, sidebar, firstBar, otherBars;
};

const Scene kLightScene{QColor::fromRgbF(0.55f, 0.70f, 1.00f), QColor::fromRgbF(0.33f, 0.45f, 0.95f), Qt::white,
                        QColor::fromRgbF(0.9f, 0.9f, 0.9f), QColor::fromRgbF(0.72f, 0.72f, 0.72f),
                        QColor::fromRgbF(0.84f, 0.84f, 0.84f)};
const Scene kDarkScene{QColor::fromRgbF(0.16f, 0.20f, 0.42f), QColor::fromRgbF(0.07f, 0.08f, 0.20f),
                       QColor::fromRgbF(0.13f, 0.13f, 0.13f), QColor::fromRgbF(0.2f, 0.2f, 0.2f),
                       QColor::fromRgbF(0.42f, 0.42f, 0.42f), QColor::fromRgbF(0.30f, 0.30f, 0.30f)};

void paintScene(QPainter& painter, const QRectF& r, const Scene& scene) {
    const double w = r.width();
    const double h = r.height();
    QLinearGradient backdrop(r.topLeft(), r.bottomLeft());
    backdrop.setColorAt(0, scene.top);
    backdrop.setColorAt(1, scene.bottom);
    painter.fillRect(r, backdrop);

    const QRectF window(r.left() + 0.14 * w, r.top() + 0.20 * h, 0.78 * w, 0.70 * h);
    painter.setPen(Qt::NoPen);
    ui::paintShadow(painter, window, 4, {Qt::black, 0.25, 2, QPointF(0, 1)});
    QPainterPath windowPath;
    windowPath.addRoundedRect(window, 4, 4);
    painter.save();
    painter.setClipPath(windowPath, Qt::IntersectClip);
    painter.fillRect(window, scene.window);
    painter.fillRect(QRectF(window.left(), window.top(), 0.22 * w, window.height()), scene.sidebar);
    // Three bars, 3 high and 3 apart, padded by 6, centred vertically in the window.
    const double barsHeight = 3 * 3 + 2 * 3;
    double y = window.top() + (window.height() - barsHeight) / 2;
    const double x = window.left() + 0.22 * w + 6;
    const double widths[] = {0.30 * w, 0.40 * w, 0.24 * w};
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(i == 0 ? scene.firstBar : scene.otherBars);
        painter.drawRoundedRect(QRectF(x, y, widths[i], 3), 1.5, 1.5);
        y += 6;
    }
    painter.restore();
    // Three window buttons over the top-leading corner, each in the middle of its third.
    const QRectF buttons(window.left() + 4, window.top() + 4, window.width() - 4, 4);
    const QColor colors[] = {QColor::fromRgbF(1.0f, 0.37f, 0.34f), QColor::fromRgbF(1.0f, 0.74f, 0.18f),
                             QColor::fromRgbF(0.16f, 0.79f, 0.25f)};
    const double third = buttons.width() / 3;
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(colors[i]);
        painter.drawEllipse(QPointF(buttons.left() + third * (i + 0.5), buttons.center().y()), 2, 2);
    }
}

}  // namespace

void AppearanceSwatch::paint(QPainter& painter, const QRectF& rect, AppAppearance appearance, const QColor& border) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(rect, 9, 9);
    painter.setClipPath(clip);
    paintScene(painter, rect, appearance == AppAppearance::dark ? kDarkScene : kLightScene);
    if (appearance == AppAppearance::system) {
        // The right half, exactly, shows the dark scene.
        const QRectF right(rect.left() + rect.width() / 2, rect.top(), rect.width() / 2, rect.height());
        painter.setClipRect(right, Qt::IntersectClip);
        paintScene(painter, rect, kDarkScene);
        painter.setClipPath(clip);
    }
    painter.setClipping(false);
    strokeInside(painter, rect, 9, border, 0.5);
    painter.restore();
}

NotchChoice::NotchChoice(std::vector<QString> titles, QWidget* parent)
    : QWidget(parent), m_titles(std::move(titles)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    m_tick.setInterval(16);
    connect(&m_tick, &QTimer::timeout, this, [this] {
        const ui::SpringCurve spring{0.3, 0.82, 0};
        const bool moving = m_thumbX.step(kControlFrameSeconds, spring) | m_thumbW.step(kControlFrameSeconds, spring);
        if (!moving) m_tick.stop();
        update();
    });
    ui::setAccessibleCells(this, {.count = [this] { return static_cast<int>(m_titles.size()); },
                                  .title = [this](int i) { return m_titles[static_cast<std::size_t>(i)]; },
                                  .rect = [this](int i) { return segmentRect(i).toAlignedRect(); },
                                  .isSelected = [this](int i) { return i == m_selected; },
                                  .press = [this](int i) {
                                      if (onSelect) onSelect(i);
                                  },
                                  .ringRadius = 11});
}

QRectF NotchChoice::segmentRect(int index) const {
    const QFontMetricsF metrics(ui::interfaceFont(12, QFont::DemiBold));
    double x = 2;
    for (int i = 0; i < static_cast<int>(m_titles.size()); ++i) {
        const double width = std::ceil(metrics.horizontalAdvance(m_titles[static_cast<std::size_t>(i)])) + 24;
        if (i == index) return {x, 2, width, 22};
        x += width + 2;
    }
    return {};
}

QSize NotchChoice::sizeHint() const {
    const QRectF last = segmentRect(static_cast<int>(m_titles.size()) - 1);
    return {static_cast<int>(std::ceil(last.right() + 2)), 26};
}

void NotchChoice::setSelectedIndex(int index) {
    if (index < 0 || index >= static_cast<int>(m_titles.size())) index = -1;
    if (index == m_selected) return;
    const bool hadThumb = m_selected >= 0;
    const auto cell = [](int i) { return i >= 0 ? std::optional<int>(i) : std::nullopt; };
    const std::optional<int> before = cell(m_selected);
    m_selected = index;
    ui::announceCellSelection(this, before, cell(index));
    if (index >= 0) {
        const QRectF target = segmentRect(index);
        if (!hadThumb || m_reduceMotion || !isVisible()) {
            m_thumbX.jumpTo(target.x());
            m_thumbW.jumpTo(target.width());
        } else {
            m_thumbX.setTarget(target.x());
            m_thumbW.setTarget(target.width());
            m_tick.start();
        }
    }
    update();
}

void NotchChoice::mousePressEvent(QMouseEvent* event) {
    for (int i = 0; i < static_cast<int>(m_titles.size()); ++i) {
        if (segmentRect(i).contains(event->position())) {
            if (onSelect) onSelect(i);
            return;
        }
    }
}

void NotchChoice::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    const double radius = bounds.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink(this, 0.07));
    painter.drawRoundedRect(bounds, radius, radius);
    strokeInside(painter, bounds, radius, ink(this, 0.06), 0.5);
    if (m_selected >= 0) {
        const QRectF thumb(m_thumbX.value(), 2, m_thumbW.value(), 22);
        painter.setPen(Qt::NoPen);
        ui::paintShadow(painter, thumb, 11, {Qt::black, 0.45, 2, QPointF(0, 1)});
        painter.setBrush(ui::tokens::controlFillStrong.resolve(ui::appearanceFor(this)));
        painter.drawRoundedRect(thumb, 11, 11);
        strokeInside(painter, thumb, 11, ink(this, 0.12), 0.5);
    }
    for (int i = 0; i < static_cast<int>(m_titles.size()); ++i) {
        const bool selected = i == m_selected;
        painter.setFont(ui::interfaceFont(12, selected ? QFont::DemiBold : QFont::Medium));
        painter.setPen(ink(this, selected ? 1.0 : 0.55));
        painter.drawText(segmentRect(i), Qt::AlignCenter, m_titles[static_cast<std::size_t>(i)]);
    }
}

SettingsPillButton::SettingsPillButton(const QString& title, QWidget* parent) : QAbstractButton(parent) {
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SettingsPillButton::sizeHint() const {
    const QFontMetricsF metrics(ui::interfaceFont(12, QFont::DemiBold));
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))) + 24, 26};
}

bool SettingsPillButton::hitButton(const QPoint& pos) const {
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    return capsule.contains(pos);
}

void SettingsPillButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool pressed = isDown() && isEnabled();
    if (pressed) {
        const QPointF centre = QRectF(rect()).center();
        painter.translate(centre);
        painter.scale(0.97, 0.97);
        painter.translate(-centre);
    }
    const QRectF bounds = QRectF(rect());
    const double radius = bounds.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink(this, pressed ? 0.20 : 0.13));
    painter.drawRoundedRect(bounds, radius, radius);
    strokeInside(painter, bounds, radius, ink(this, 0.10), 0.5);
    painter.setFont(ui::interfaceFont(12, QFont::DemiBold));
    painter.setPen(ink(this, isEnabled() ? 0.95 : 0.40));
    painter.drawText(bounds, Qt::AlignCenter, text());
}

NotchLink::NotchLink(const QString& title, QUrl destination, QWidget* parent)
    : QAbstractButton(parent), m_destination(std::move(destination)), m_hover(*this) {
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setToolTip(m_destination.toString());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (open) {
            open(m_destination);
        } else {
            QDesktopServices::openUrl(m_destination);
        }
    });
}

QSize NotchLink::sizeHint() const {
    const ui::InterfaceTextMetrics metrics(ui::interfaceFont(12.5, QFont::Medium));
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))) + 3 + 9, 18};
}

void NotchLink::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = ink(this, 0.60 + 0.35 * m_hover.amount());
    const QFont font = ui::interfaceFont(12.5, QFont::Medium);
    painter.setPen(color);
    const double textWidth = ui::InterfaceTextMetrics(font).horizontalAdvance(text());
    ui::drawInterfaceText(painter, QRectF(0, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text(),
                          font);
    QColor arrow = color;
    arrow.setAlphaF(color.alphaF() * 0.7);
    // The arrow at the size of its 8.5-point glyph.
    ui::paintSymbol(painter, "arrow.up.right", QRectF(textWidth + 3, (height() - 8.5) / 2.0, 8.5, 8.5), arrow,
                    ui::kSymbolBold);
}

void NotchLink::enterEvent(QEnterEvent* event) {
    m_hover.setHovered(true);
    QAbstractButton::enterEvent(event);
}

void NotchLink::leaveEvent(QEvent* event) {
    m_hover.setHovered(false);
    QAbstractButton::leaveEvent(event);
}

}  // namespace settings
