#include "app/TrayIcon.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace app {

namespace {

constexpr int kIconSize = 64;

}  // namespace

TrayIcon::TrayIcon(QObject* parent)
    : QSystemTrayIcon(parent), m_menu(std::make_unique<QMenu>()) {
    setIcon(drawIcon());
    setToolTip(QStringLiteral("Kestrel Capture"));

    QAction* quit = m_menu->addAction(QStringLiteral("Quit"));
    connect(quit, &QAction::triggered, this, &TrayIcon::quitRequested);
    setContextMenu(m_menu.get());
}

TrayIcon::~TrayIcon() {
    // The tray keeps a pointer to the menu until the icon is gone.
    setContextMenu(nullptr);
}

bool TrayIcon::showIfAvailable() {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        return false;
    }
    show();
    return true;
}

QIcon TrayIcon::drawIcon() {
    QPixmap pixmap(kIconSize, kIconSize);
    pixmap.fill(Qt::transparent);

    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);

    // A dark tile, so the white marks read on light and dark panels alike.
    const QRectF tile(2, 2, kIconSize - 4, kIconSize - 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x26, 0x2b, 0x36));
    painter.drawRoundedRect(tile, 14, 14);

    // Four corner brackets of a smaller rounded square: the viewfinder.
    const QRectF frame = tile.adjusted(12, 12, -12, -12);
    constexpr qreal radius = 7;
    constexpr qreal arm = 11;
    QPainterPath brackets;
    brackets.moveTo(frame.left(), frame.top() + arm);
    brackets.arcTo(QRectF(frame.left(), frame.top(), 2 * radius, 2 * radius), 180, -90);
    brackets.lineTo(frame.left() + arm, frame.top());
    brackets.moveTo(frame.right() - arm, frame.top());
    brackets.arcTo(QRectF(frame.right() - 2 * radius, frame.top(), 2 * radius, 2 * radius), 90,
                   -90);
    brackets.lineTo(frame.right(), frame.top() + arm);
    brackets.moveTo(frame.right(), frame.bottom() - arm);
    brackets.arcTo(
        QRectF(frame.right() - 2 * radius, frame.bottom() - 2 * radius, 2 * radius, 2 * radius), 0,
        -90);
    brackets.lineTo(frame.right() - arm, frame.bottom());
    brackets.moveTo(frame.left() + arm, frame.bottom());
    brackets.arcTo(QRectF(frame.left(), frame.bottom() - 2 * radius, 2 * radius, 2 * radius), 270,
                   -90);
    brackets.lineTo(frame.left(), frame.bottom() - arm);

    QPen pen(Qt::white, 4.5);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(brackets);

    // The aiming point in the middle.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(frame.center(), 4.5, 4.5);
    painter.end();

    return QIcon(pixmap);
}

}  // namespace app
