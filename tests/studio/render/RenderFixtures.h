#pragma once

#include <QColor>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "studio/render/StudioFrameViewport.h"
#include "support/GuiApplication.h"

namespace render_fixtures {

using test_support::ensureGuiApplication;

// A screen that looks like an application: window chrome, a sidebar, text lines and buttons.
inline QImage uiScreen(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    const double w = size.width(), h = size.height();
    p.fillRect(image.rect(), QColor(246, 247, 250));
    p.fillRect(QRectF(0, 0, w, h * 0.06), QColor(222, 225, 232));
    p.fillRect(QRectF(0, h * 0.06, w * 0.2, h), QColor(35, 41, 56));
    for (int i = 0; i < 12; ++i) {
        p.fillRect(QRectF(w * 0.25, h * (0.12 + i * 0.06), w * (0.3 + 0.03 * (i % 5)), h * 0.018), QColor(70, 76, 90));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(10, 132, 255));
    p.drawRoundedRect(QRectF(w * 0.7, h * 0.8, w * 0.2, h * 0.08), h * 0.02, h * 0.02);
    p.setBrush(QColor(255, 69, 58));
    p.drawEllipse(QPointF(w * 0.03, h * 0.03), h * 0.012, h * 0.012);
    return image;
}

// A camera picture: a warm wall with a head-and-shoulders shape in the middle.
inline QImage cameraFrame(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    QLinearGradient wall(0, 0, size.width(), size.height());
    wall.setColorAt(0, QColor(200, 170, 140));
    wall.setColorAt(1, QColor(120, 100, 90));
    p.fillRect(image.rect(), wall);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 80, 140));
    p.drawEllipse(QPointF(size.width() * 0.5, size.height() * 1.05), size.width() * 0.32, size.height() * 0.4);
    p.setBrush(QColor(230, 190, 160));
    p.drawEllipse(QPointF(size.width() * 0.5, size.height() * 0.42), size.width() * 0.14, size.height() * 0.22);
    return image;
}

// A viewport that pans linearly from one frame to another over [0, duration].
class PanViewport final : public studio::render::StudioFrameViewport {
public:
    PanViewport(studio::zoom::ViewportFrame from, studio::zoom::ViewportFrame to, double duration,
                double zoomAmount = 0, studio::zoom::CardAngle angle = studio::zoom::CardAngle::flat())
        : m_from(from), m_to(to), m_duration(duration), m_zoomAmount(zoomAmount), m_angle(angle) {}
    studio::zoom::ViewportFrame frame(double t) const override {
        const double k = m_duration > 0 ? std::clamp(t / m_duration, 0.0, 1.0) : 0.0;
        return {m_from.magnification + (m_to.magnification - m_from.magnification) * k,
                {m_from.anchor.x + (m_to.anchor.x - m_from.anchor.x) * k,
                 m_from.anchor.y + (m_to.anchor.y - m_from.anchor.y) * k}};
    }
    double zoomAmount(double) const override { return m_zoomAmount; }
    studio::zoom::CardAngle angle(double) const override { return m_angle; }
    bool hasAngles() const override { return !(m_angle == studio::zoom::CardAngle::flat()); }

private:
    studio::zoom::ViewportFrame m_from, m_to;
    double m_duration;
    double m_zoomAmount;
    studio::zoom::CardAngle m_angle;
};

// Compares with tests/studio/render/data/<name>.png within `tolerance` per channel. Set
// KC_RENEW_REFERENCES=1 to write the pictures anew (on purpose only, then look at them).
inline void expectMatchesReference(const QImage& image, const std::string& name, int tolerance = 3) {
    const QString path = QString::fromStdString(std::string(KC_TEST_DATA_DIR) + "/" + name + ".png");
    if (std::getenv("KC_RENEW_REFERENCES")) {
        ASSERT_TRUE(image.save(path)) << name;
        return;
    }
    QImage reference(path);
    ASSERT_FALSE(reference.isNull()) << "no reference picture " << name;
    reference = reference.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage actual = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(actual.size(), reference.size()) << name;
    int worst = 0;
    QPoint where;
    for (int y = 0; y < actual.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(actual.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(reference.constScanLine(y));
        for (int x = 0; x < actual.width(); ++x) {
            const int d = std::max({std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                                    std::abs(qBlue(a[x]) - qBlue(b[x])), std::abs(qAlpha(a[x]) - qAlpha(b[x]))});
            if (d > worst) {
                worst = d;
                where = {x, y};
            }
        }
    }
    EXPECT_LE(worst, tolerance) << name << ": largest difference at (" << where.x() << ", " << where.y() << ")";
}

}  // namespace render_fixtures
