#include <QImage>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

#include "support/QtTestApplication.h"
#include "ui/DesignTokens.h"
#include "ui/widgets/StudioSurfaces.h"

namespace {

// The card painted for one area alone (as a repaint under a playing preview asks) has the
// pixels of the whole card painted and clipped there: a plain fill clear of the edge, the
// rounded corners, the edge line and the light shadow where the area reaches them.
TEST(StudioSurfacesTest, APartOfTheCardIsPaintedAsTheWholeCardIsThere) {
    testing_support::ensureApplication();
    QWidget context;
    const QRectF card(8, 8, 300, 200);
    for (const auto appearance : {ui::Appearance::light, ui::Appearance::dark}) {
        ui::setAppAppearance(appearance);
        const auto picture = [&](const QRect* area) {
            QImage image(316, 224, QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor(0x33, 0x66, 0x99));
            QPainter painter(&image);
            if (area) {
                painter.setClipRect(*area);
                ui::paintStudioCardBackground(painter, card, 16, 0.55, &context, *area);
            } else {
                ui::paintStudioCardBackground(painter, card, 16, 0.55, &context);
            }
            return image;
        };
        const QImage whole = picture(nullptr);
        for (const QRect area : {QRect(40, 40, 200, 120), QRect(30, 11, 250, 190), QRect(0, 150, 316, 74)}) {
            SCOPED_TRACE(std::to_string(area.x()) + "," + std::to_string(area.y()));
            const QImage part = picture(&area);
            int worst = 0;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QRgb a = whole.pixel(x, y), b = part.pixel(x, y);
                    worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                      std::abs(qBlue(a) - qBlue(b))});
                }
            }
            EXPECT_LE(worst, 1);
        }
    }
    ui::setAppAppearance(ui::Appearance::light);
}

}  // namespace
