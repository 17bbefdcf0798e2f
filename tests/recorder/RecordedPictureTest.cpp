#include "recorder/RecordedPicture.h"

#include <gtest/gtest.h>

namespace recorder {
namespace {

CaptureManifest sized(std::int64_t width, std::int64_t height) {
    CaptureManifest manifest;
    manifest.pixelWidth = width;
    manifest.pixelHeight = height;
    return manifest;
}

// Movies recorded before the picture's sides were made even lost a region's odd last column or
// row; such a recording reads as its movie is, and any other keeps its manifest's size.
TEST(RecordedPicture, AMovieThatLostAnOddEdgeIsReadAtItsOwnSize) {
    struct Case {
        const char* name;
        CaptureManifest manifest;
        QSizeF movie;
        std::optional<QSizeF> size;
        QPointF scale;  // what stored positions are multiplied by
    };
    const Case cases[] = {
        {"odd width and height lost", sized(301, 413), {300, 412}, QSizeF(300, 412), {301.0 / 300, 413.0 / 412}},
        {"odd height lost", sized(300, 413), {300, 412}, QSizeF(300, 412), {1, 413.0 / 412}},
        {"even picture", sized(302, 414), {302, 414}, QSizeF(302, 414), {1, 1}},
        {"odd manifest over a movie of its size", sized(301, 413), {301, 413}, QSizeF(301, 413), {1, 1}},
        {"an even side one longer isn't a lost edge", sized(302, 413), {301, 412}, QSizeF(302, 413), {1, 1}},
        {"another size keeps the manifest's", sized(1280, 721), {1920, 1080}, QSizeF(1280, 721), {1, 1}},
        {"no size in the manifest", sized(0, 0), {300, 412}, std::nullopt, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(recordedPictureSize(c.manifest, c.movie), c.size);
        PointerCaptureFile capture;
        capture.travel = {{1.0, 0.5, 0.25}};
        capture.presses = {{2.0, 0.25, 0.5, 0, PointerPressEvent::PressPhase::down}};
        const PointerCaptureFile measured = measuredInMovie(capture, c.manifest, c.movie);
        EXPECT_DOUBLE_EQ(measured.travel[0].x, 0.5 * c.scale.x());
        EXPECT_DOUBLE_EQ(measured.travel[0].y, 0.25 * c.scale.y());
        EXPECT_DOUBLE_EQ(measured.presses[0].x, 0.25 * c.scale.x());
        EXPECT_DOUBLE_EQ(measured.presses[0].y, 0.5 * c.scale.y());
    }
    EXPECT_EQ(measuredInMovie(PointerCaptureFile{.travel = {{1.0, 0.5, 0.5}}}, std::nullopt, {300, 412}).travel[0].x, 0.5);
}

}  // namespace
}  // namespace recorder
