#include "capture/QtOwnWindowHider.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QWidget>

namespace capture {

namespace {

// The screen's pixels under a part of the hidden windows, read through Qt's own connection,
// so the read is ordered after everything Qt sent before it.
struct ScreenPart {
    QPointer<QScreen> screen;
    QRect local;  // in the screen's coordinates
    QImage pixels;
};

QImage readPixels(QScreen& screen, const QRect& local) {
    return screen.grabWindow(0, local.x(), local.y(), local.width(), local.height()).toImage();
}

std::vector<ScreenPart> readParts(const QRegion& region) {
    std::vector<ScreenPart> parts;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect geometry = screen->geometry();
        const QRect part = region.intersected(geometry).boundingRect();
        if (part.isEmpty()) continue;
        const QRect local = part.translated(-geometry.topLeft());
        parts.push_back({screen, local, readPixels(*screen, local)});
    }
    return parts;
}

// Whether anything under the hidden windows differs from what they showed: a window beneath
// has drawn (or the server filled the area with a background).
bool anyRepainted(const std::vector<ScreenPart>& before) {
    for (const auto& part : before) {
        if (!part.screen) return true;  // the screen went away: nothing left to wait for
        if (readPixels(*part.screen, part.local) != part.pixels) return true;
    }
    return false;
}

}  // namespace

QtOwnWindowHider::QtOwnWindowHider(KeepShown keepShown) : m_keepShown(std::move(keepShown)) {}

QtOwnWindowHider::~QtOwnWindowHider() = default;

void QtOwnWindowHider::hide(const QRectF& grabbed) {
    m_hidden.clear();
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;

    QRegion region;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->windowType() == Qt::Desktop) continue;
        if (!QRectF(window->frameGeometry()).intersects(grabbed)) continue;
        if (m_keepShown && m_keepShown(*window)) continue;
        m_hidden.push_back({window, window->frameGeometry()});
        region += window->frameGeometry();
    }
    const std::vector<ScreenPart> before =
        region.isEmpty() ? std::vector<ScreenPart>{} : readParts(region);
    for (const auto& hidden : m_hidden) hidden.window->hide();

    // A round trip on Qt's connection: the server has carried out the unmaps (and those of
    // windows hidden just before) and sent the exposures of what lay beneath, which the
    // event processing around it hands to our own windows there, so they draw again.
    QGuiApplication::sync();
    // Other programs' windows repaint in their own time: wait for the first change, bounded,
    // since a window beneath may show exactly what ours did.
    for (int round = 0; !before.empty() && round < kMaxRepaintRounds && !anyRepainted(before);
         ++round) {
        QGuiApplication::sync();
    }
    // What our windows drew in the last round reaches the server before the grab.
    QGuiApplication::sync();
}

void QtOwnWindowHider::show() {
    for (const auto& hidden : m_hidden) {
        if (hidden.window) hidden.window->show();
    }
    m_hidden.clear();
}

}  // namespace capture
