#include "capture/view/ScreenPixels.h"

#include <QGuiApplication>
#include <QPixmap>

namespace capture {

namespace {

QImage readPixels(QScreen& screen, const QRect& local) {
    return screen.grabWindow(0, local.x(), local.y(), local.width(), local.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

}  // namespace

std::vector<ScreenPart> readScreenParts(const QRegion& region) {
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

bool anyScreenPartChanged(const std::vector<ScreenPart>& before) {
    for (const auto& part : before) {
        if (!part.screen) return true;  // the screen went away: nothing left to wait for
        if (readPixels(*part.screen, part.local) != part.pixels) return true;
    }
    return false;
}

double unchangedShareOfScreenParts(const std::vector<ScreenPart>& before) {
    qint64 same = 0;
    qint64 all = 0;
    for (const auto& part : before) {
        if (!part.screen) return 0;
        const QImage now = readPixels(*part.screen, part.local);
        if (now.size() != part.pixels.size()) return 0;
        for (int y = 0; y < now.height(); ++y) {
            const auto* a = reinterpret_cast<const QRgb*>(now.constScanLine(y));
            const auto* b = reinterpret_cast<const QRgb*>(part.pixels.constScanLine(y));
            for (int x = 0; x < now.width(); ++x) same += a[x] == b[x];
        }
        all += qint64(now.width()) * now.height();
    }
    return all > 0 ? double(same) / double(all) : 0;
}

}  // namespace capture
