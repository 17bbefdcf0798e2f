// The recorded cursor's pictures: decoded per identifier and picture, so new artwork under an old
// identifier shows.

#include "studio/render/StudioPointerLayer.h"

#include <QBuffer>
#include <QPainter>

#include <gtest/gtest.h>

#include "RenderFixtures.h"
#include "recorder/PointerCaptureFile.h"

namespace {

using namespace studio;
using namespace studio::render;

recorder::PointerArtwork solidArtwork(const std::string& id, QColor color) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    recorder::PointerArtwork artwork;
    artwork.artworkID = id;
    artwork.imageData.bytes = png.toStdString();
    artwork.anchorPoint = {0, 0};
    artwork.referenceSize = {16, 16};
    return artwork;
}

// The cursor resting at the middle of a 200-pixel card, drawn with `artwork`; the colour under its body.
QColor drawnCursorColor(StudioPointerLayer& layer, const recorder::PointerArtwork& artwork) {
    recorder::PointerCaptureFile capture;
    capture.travel = {{0, 0.5, 0.5}, {2, 0.5, 0.5}};
    const auto timeline = recorder::PointerTimeline::make(capture, 2, QSizeF(200, 200), CursorSmoothing::off, artwork,
                                                          std::nullopt);
    RecordingStudioLayout layout;
    layout.canvasSize = {200, 200};
    layout.cardRect = {0, 0, 200, 200};
    layout.contentFillSize = {200, 200};
    QImage canvas(200, 200, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::black);
    {
        QPainter painter(&canvas);
        layer.draw(painter, timeline, PointerLook{.style = CursorStyle::mac, .pointerScale = 3}, layout,
                   layout.cardRect, 1);
    }
    return canvas.pixelColor(104, 104);
}

TEST(StudioPointerLayerTest, NewArtworkUnderAnOldIdentifierIsDecodedAgain) {
    render_fixtures::ensureGuiApplication();
    StudioPointerLayer layer;
    const auto red = solidArtwork("arrow", Qt::red);
    const auto blue = solidArtwork("arrow", Qt::blue);
    EXPECT_EQ(drawnCursorColor(layer, red), QColor(Qt::red));
    EXPECT_EQ(drawnCursorColor(layer, red), QColor(Qt::red));
    EXPECT_EQ(layer.artworkDecodeCount(), 1);
    EXPECT_EQ(drawnCursorColor(layer, blue), QColor(Qt::blue));
    EXPECT_EQ(layer.artworkDecodeCount(), 2);
    EXPECT_EQ(cursorArtworkKey(red).rfind("arrow-", 0), 0u);
    EXPECT_NE(cursorArtworkKey(red), cursorArtworkKey(blue));
}

}  // namespace
