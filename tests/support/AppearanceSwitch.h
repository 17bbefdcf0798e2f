// Checks of what a window draws across a switch of the program's appearance: the colours a
// window shows after a live switch against those of a window made in the new appearance, and
// the contrast of text against what it sits on.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include <QApplication>
#include <QColor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QString>
#include <QWidget>

#include "ui/DesignTokens.h"
#include "ui/widgets/AppearanceFollower.h"

namespace testing_support {

// Share of the pixels of two pictures that differ by more than `tolerance` (of 255) in some
// channel; pictures of different sizes differ everywhere.
inline double differingShare(const QImage& a, const QImage& b, int tolerance = 6) {
    if (a.size() != b.size() || a.isNull()) return 1.0;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    long differing = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int column = 0; column < x.width(); ++column) {
            const int d = std::max({std::abs(qRed(p[column]) - qRed(q[column])),
                                    std::abs(qGreen(p[column]) - qGreen(q[column])),
                                    std::abs(qBlue(p[column]) - qBlue(q[column])),
                                    std::abs(qAlpha(p[column]) - qAlpha(q[column]))});
            if (d > tolerance) ++differing;
        }
    }
    return double(differing) / double(qsizetype(x.width()) * x.height());
}

// The relative luminance of an opaque sRGB colour, and the contrast ratio of two (1 to 21), as
// the web's accessibility guidelines define them.
inline double relativeLuminance(const QColor& color) {
    const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}
inline double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `over` seen through `color` laid on it (source-over), opaque.
inline QColor over(const QColor& color, const QColor& backdrop) {
    const double a = color.alphaF();
    return QColor::fromRgbF(float(color.redF() * a + backdrop.redF() * (1 - a)),
                            float(color.greenF() * a + backdrop.greenF() * (1 - a)),
                            float(color.blueF() * a + backdrop.blueF() * (1 - a)));
}

// What a window draws, active, once it has settled (work it started on opening, such as pictures made in
// the background, shows in a few passes): events are processed until two pictures in a row
// agree, for at most five seconds. With KC_SHOTS naming a folder the picture is also written
// there as <name>.png, to be looked at.
inline QImage drawn(QWidget& window, const std::string& name = {}) {
    // Drawn as the active window, so two windows compared use the same colour group.
    QApplication::setActiveWindow(&window);
    QCoreApplication::processEvents();
    QImage picture = window.grab().toImage();
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QImage again = window.grab().toImage();
        if (again == picture) break;
        picture = std::move(again);
    }
    if (const char* shots = std::getenv("KC_SHOTS"); shots && !name.empty())
        picture.save(QString("%1/%2.png").arg(shots, QString::fromStdString(name)));
    return picture;
}

// The program's switch of appearance, as Settings › Look makes it. Leaves the program light
// at the end of a test.
class AppearanceSwitchScope {
public:
    AppearanceSwitchScope() { ui::switchAppAppearance(ui::Appearance::light); }
    ~AppearanceSwitchScope() { ui::switchAppAppearance(ui::Appearance::light); }
    void operator()(ui::Appearance appearance) const { ui::switchAppAppearance(appearance); }
};

}  // namespace testing_support
