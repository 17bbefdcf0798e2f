#include "studio/inspector/TimelineListRow.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/DesignTokens.h"
#include "ui/SymbolIcons.h"

namespace studio {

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

bool TimelineListRow::showsAccessory() const {
    return m_fields.isSelected || (m_hovered && !m_fields.accessoryOnlyWhenSelected);
}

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
    const bool durationGivesWay = m_fields.accessoryOnlyWhenSelected && showsAccessory() && m_accessory;
    const QString duration = durationGivesWay ? QString() : QString::fromStdString(m_fields.duration);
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

StudioRowMenuButton::StudioRowMenuButton(const std::string& help, const std::string& accessibleName, QWidget* parent)
    : QToolButton(parent) {
    setFixedSize(26, 26);
    setPopupMode(QToolButton::InstantPopup);
    setToolTip(QString::fromStdString(help));
    setAccessibleName(QString::fromStdString(accessibleName));
    setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
}

void StudioRowMenuButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = ui::tokens::textPrimary.resolve(this);
    p.setPen(Qt::NoPen);
    p.setBrush(ui::alpha(primary, 0.08));
    p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    ui::paintSymbol(p, "ellipsis", QRectF(7, 7, 12, 12), primary, ui::kSymbolBold);
}

}  // namespace studio
