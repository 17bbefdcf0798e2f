#include "platform/linux/TrayStatusItem.h"

#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QTimer>

#include "platform/DesktopSettings.h"

namespace platform {

namespace {

// How often to look for a tray host that was not there at install, in milliseconds.
constexpr int kTrayRetryInterval = 3000;

}  // namespace

TrayStatusItem::TrayStatusItem(const DesktopSettings* desktop, QObject* parent)
    : StatusItem(parent),
      m_desktop(desktop),
      m_desktopTextColor(QGuiApplication::palette().color(QPalette::Active, QPalette::WindowText)) {
    connect(&m_tray, &QSystemTrayIcon::activated, this, &TrayStatusItem::handleActivation);
    if (m_desktop) {
        connect(m_desktop, &DesktopSettings::colorSchemeChanged, this,
                &TrayStatusItem::refreshIcon);
    }
}

TrayStatusItem::~TrayStatusItem() = default;

void TrayStatusItem::install() {
    if (m_installed) return;
    m_installed = true;
    showWhenTrayAvailable();
}

void TrayStatusItem::showWhenTrayAvailable() {
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        if (m_retry) m_retry->stop();
        m_tray.show();
        return;
    }
    if (!m_retry) {
        m_retry = new QTimer(this);
        m_retry->setInterval(kTrayRetryInterval);
        connect(m_retry, &QTimer::timeout, this, &TrayStatusItem::showWhenTrayAvailable);
    }
    if (!m_retry->isActive()) m_retry->start();
}

bool TrayStatusItem::isVisible() const { return m_tray.isVisible(); }

void TrayStatusItem::setImage(const QImage& image, ImageKind kind) {
    m_image = image;
    m_kind = kind;
    refreshIcon();
}

void TrayStatusItem::setToolTip(const QString& toolTip) { m_tray.setToolTip(toolTip); }

void TrayStatusItem::setHighlighted(bool highlighted) {
    if (m_highlighted == highlighted) return;
    m_highlighted = highlighted;
    refreshIcon();
}

std::optional<QRect> TrayStatusItem::geometry() const {
    const QRect rect = m_tray.geometry();
    if (rect.isEmpty()) return std::nullopt;
    return rect;
}

QImage TrayStatusItem::composeIcon(const QImage& image, ImageKind kind, const QColor& tint,
                                   bool highlighted) {
    QImage composed(image.size(), QImage::Format_ARGB32_Premultiplied);
    composed.setDevicePixelRatio(image.devicePixelRatio());
    composed.fill(Qt::transparent);
    QPainter painter(&composed);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF logical = QSizeF(image.size()) / image.devicePixelRatio();
    if (highlighted) {
        QColor backing = tint;
        backing.setAlphaF(0.22);
        painter.setPen(Qt::NoPen);
        painter.setBrush(backing);
        painter.drawRoundedRect(QRectF(QPointF(0, 0), logical), logical.width() * 0.2,
                                logical.height() * 0.2);
    }
    if (kind == ImageKind::templated) {
        // Keep the template's coverage, take the colour from the tint.
        QImage tinted = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter tintPainter(&tinted);
        tintPainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tintPainter.fillRect(tinted.rect(), tint);
        tintPainter.end();
        painter.drawImage(QRectF(QPointF(0, 0), logical), tinted);
    } else {
        painter.drawImage(QRectF(QPointF(0, 0), logical), image);
    }
    painter.end();
    return composed;
}

QColor TrayStatusItem::templateTint() const {
    if (m_desktop && m_desktop->colorScheme() == ColorScheme::dark) return QColor(0xF2, 0xF2, 0xF3);
    return m_desktopTextColor;
}

void TrayStatusItem::refreshIcon() {
    if (m_image.isNull()) return;
    m_tray.setIcon(
        QIcon(QPixmap::fromImage(composeIcon(m_image, m_kind, templateTint(), m_highlighted))));
}

void TrayStatusItem::handleActivation(QSystemTrayIcon::ActivationReason reason) {
    const QPoint position = QCursor::pos();
    switch (reason) {
        case QSystemTrayIcon::Context:
            emit clicked(Click::secondary, position);
            return;
        case QSystemTrayIcon::Trigger:
        case QSystemTrayIcon::DoubleClick: {
            // Alt- and Super-click open the menu, as a right click does.
            const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
            const bool secondary = held & (Qt::AltModifier | Qt::MetaModifier);
            emit clicked(secondary ? Click::secondary : Click::primary, position);
            return;
        }
        case QSystemTrayIcon::MiddleClick:
        case QSystemTrayIcon::Unknown:
            return;
    }
}

}  // namespace platform
