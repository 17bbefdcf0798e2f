#include "studio/view/StudioInspectorViews.h"

#include <algorithm>

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "studio/model/RecordingStudioModel.h"
#include "ui/DesignTokens.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/InspectorViews.h"

namespace studio {

namespace {

QFont headerButtonFont() {
    QFont font = ui::interfaceFont(12, QFont::DemiBold);
    font.setPointSizeF(-1);
    font.setPixelSize(12);
    return font;
}

}  // namespace

// --- Views that follow the model

StudioModelView::StudioModelView(RecordingStudioModel& model, std::vector<StudioProperty> watched, QWidget* parent)
    : QWidget(parent), m_model(model), m_watched(std::move(watched)) {
    m_stack = new QVBoxLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(0);
    connect(&model, &RecordingStudioModel::propertyChanged, this, [this](StudioProperty property) {
        if (std::ranges::find(m_watched, property) != m_watched.end() && isStale()) rebuild();
    });
}

void StudioModelView::rebuild() {
    if (m_body) {
        m_body->hide();
        m_body->setParent(nullptr);
        m_body->deleteLater();
    }
    m_body = new QWidget(this);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    build(m_body, column);
    m_stack->addWidget(m_body);
}

QVBoxLayout* addGroupColumn(const std::string& title, const ui::InspectorContext& context, QWidget* accessory,
                            QWidget* body, QVBoxLayout* column) {
    auto* group = new ui::InspectorGroup(title, context, accessory, body);
    column->addWidget(group);
    auto* controls = new QWidget(group);
    group->addWidget(controls);
    auto* stack = new QVBoxLayout(controls);
    stack->setContentsMargins(0, 0, 0, 0);
    return stack;
}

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
    const int textWidth = QFontMetrics(headerButtonFont()).horizontalAdvance(text());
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
    p.fillPath(capsule, ui::alpha(primary, isHovered() ? 0.12 : 0.07));
    p.setPen(QPen(ui::alpha(primary, 0.08), 0.5));
    p.drawPath(capsule);
    const QColor ink = ui::alpha(primary, isHovered() ? 1.0 : 0.85);
    ui::paintSymbol(p, m_symbol, QRectF(10, 6, 12, 12), ink, ui::kSymbolSemibold);
    p.setFont(headerButtonFont());
    p.setPen(ink);
    p.drawText(QRectF(27, 0, width() - 37, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}


// --- Clip scope banner

ClipScopeBanner::ClipScopeBanner(int clipNumber, bool isOwn, const std::string& customizeHelp,
                                 std::function<void(bool)> onChange, QWidget* parent)
    : QWidget(parent) {
    setObjectName("clipScopeBanner");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 12);
    row->setSpacing(10);
    auto* label = new ui::TokenLabel("Applies to", ui::tokens::textTertiary, this);
    label->setFont(ui::interfaceFont(12, QFont::Medium));
    row->addWidget(label);
    row->addStretch(1);
    row->addSpacing(6);
    const std::string number = std::to_string(clipNumber);
    m_chips = new ui::LookChips({"All clips", "Clip " + number + " only"}, isOwn ? 1 : 0, false, this);
    m_chips->setToolTip(QString::fromStdString(isOwn ? "Put Clip " + number + " back on the look every clip shares"
                                                     : customizeHelp));
    m_chips->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_chips->onSelect = [isOwn, onChange = std::move(onChange)](int index) {
        const bool picked = index == 1;
        if (picked != isOwn && onChange) onChange(picked);
    };
    row->addWidget(m_chips);
}

// --- List row

TimelineListRow::TimelineListRow(Fields fields, std::function<void()> action, QWidget* accessory, QWidget* parent)
    : QWidget(parent), m_fields(std::move(fields)), m_action(std::move(action)), m_accessory(accessory) {
    setFixedHeight(52);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(QString::fromStdString(m_fields.name));
    if (m_accessory) {
        m_accessory->setParent(this);
        m_accessory->setVisible(showsAccessory());
    }
}

bool TimelineListRow::showsAccessory() const { return m_fields.isSelected || m_hovered; }

void TimelineListRow::placeAccessory() {
    if (!m_accessory) return;
    const QSize size = m_accessory->sizeHint();
    m_accessory->setGeometry(width() - size.width() - 6, (height() - size.height()) / 2, size.width(), size.height());
    m_accessory->setVisible(showsAccessory());
}

void TimelineListRow::resizeEvent(QResizeEvent*) { placeAccessory(); }

void TimelineListRow::enterEvent(QEnterEvent*) {
    m_hovered = true;
    placeAccessory();
    update();
}

void TimelineListRow::leaveEvent(QEvent*) {
    m_hovered = false;
    placeAccessory();
    update();
}

void TimelineListRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_action) m_action();
}

void TimelineListRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = ui::tokens::textPrimary.resolve(this);
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath back;
    back.addRoundedRect(bounds, 10, 10);
    if (m_fields.isSelected) {
        p.fillPath(back, ui::alpha(ui::tokens::accent.resolve(this), 0.12));
        p.setPen(QPen(ui::alpha(ui::tokens::accent.resolve(this), 0.55), 1));
        p.drawPath(back);
    } else if (m_hovered) {
        p.fillPath(back, ui::alpha(primary, 0.05));
    }
    // The still (or a plain tile in the tint) with the number on it.
    const QRectF still(6, 6, 64, 40);
    QPainterPath stillShape;
    stillShape.addRoundedRect(still, 6, 6);
    p.save();
    p.setClipPath(stillShape);
    if (m_fields.still && !m_fields.still->isNull()) {
        const QImage& image = *m_fields.still;
        const QSizeF scaled = QSizeF(image.size()).scaled(still.size(), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF(still.center().x() - scaled.width() / 2, still.center().y() - scaled.height() / 2,
                           scaled.width(), scaled.height()),
                    image);
    } else {
        p.fillRect(still, ui::alpha(m_fields.tint, 0.18));
    }
    p.restore();
    const QString number = QString::number(m_fields.number);
    QFont badgeFont = ui::interfaceFont(10, QFont::Bold);
    const double badgeWidth = std::max(16.0, QFontMetricsF(badgeFont).horizontalAdvance(number) + 8);
    const QRectF badge(still.left() + 3, still.top() + 3, badgeWidth, 16);
    p.setPen(Qt::NoPen);
    p.setBrush(m_fields.tint);
    p.drawRoundedRect(badge, 8, 8);
    p.setFont(badgeFont);
    p.setPen(Qt::white);
    p.drawText(badge, Qt::AlignCenter, number);

    // Name (and detail chip), subtitle; duration at the trailing edge.
    const double textLeft = still.right() + 10;
    const double trailing = width() - (showsAccessory() && m_accessory ? m_accessory->sizeHint().width() + 12 : 10);
    QFont durationFont = ui::interfaceFont(11, QFont::Medium);
    const QString duration = QString::fromStdString(m_fields.duration);
    const double durationWidth = QFontMetricsF(durationFont).horizontalAdvance(duration);
    p.setFont(durationFont);
    p.setPen(ui::tokens::textSecondary.resolve(this));
    p.drawText(QRectF(trailing - durationWidth, 0, durationWidth, height()), Qt::AlignVCenter | Qt::AlignRight, duration);
    const double textRight = trailing - durationWidth - 8;

    QFont nameFont = ui::interfaceFont(13, QFont::DemiBold);
    p.setFont(nameFont);
    p.setPen(primary);
    const QString name = QString::fromStdString(m_fields.name);
    const double nameWidth = QFontMetricsF(nameFont).horizontalAdvance(name);
    p.drawText(QRectF(textLeft, 8, textRight - textLeft, 18), Qt::AlignVCenter | Qt::AlignLeft, name);
    if (m_fields.detail) {
        QFont detailFont = ui::interfaceFont(10, QFont::DemiBold);
        const QString detail = QString::fromStdString(*m_fields.detail);
        const QRectF chip(textLeft + nameWidth + 6, 10, QFontMetricsF(detailFont).horizontalAdvance(detail) + 10, 15);
        p.setPen(Qt::NoPen);
        p.setBrush(ui::alpha(m_fields.tint, 0.18));
        p.drawRoundedRect(chip, 7.5, 7.5);
        p.setFont(detailFont);
        p.setPen(m_fields.tint);
        p.drawText(chip, Qt::AlignCenter, detail);
    }
    QFont titleFont = ui::interfaceFont(11, QFont::Normal);
    p.setFont(titleFont);
    p.setPen(ui::tokens::textSecondary.resolve(this));
    const QString title = QFontMetricsF(titleFont).elidedText(QString::fromStdString(m_fields.title), Qt::ElideRight,
                                                              std::max(0.0, textRight - textLeft));
    p.drawText(QRectF(textLeft, 27, textRight - textLeft, 16), Qt::AlignVCenter | Qt::AlignLeft, title);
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
        QFont font = ui::interfaceFont(7, QFont::Bold);
        font.setPixelSize(7);
        const QString cap = QStringLiteral("Ctrl");
        const double textWidth = QFontMetricsF(font).horizontalAdvance(cap);
        const QSizeF ring(textWidth + 6, 9);
        const double y = keys == StudioKeys::top ? screen.top() + 3 : screen.bottom() - 3 - ring.height();
        const QRectF keycap(screen.center().x() - ring.width() / 2, y, ring.width(), ring.height());
        p.setPen(QPen(ink, 1));
        p.drawRoundedRect(keycap.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
        p.setFont(font);
        p.drawText(keycap, Qt::AlignCenter, cap);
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
