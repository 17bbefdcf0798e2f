// Pictures of the Studio sidebar's camera section in the sidebar, light and dark, offscreen,
// with and without camera stills. They are written to $KC_SHOTS when it is set (to be looked
// at), else to the test's temporary folder; the test checks that each holds a drawn section.

#include <gtest/gtest.h>

#include <QPainter>
#include <cstdlib>

#include "studio/inspector/StudioCameraPreviews.h"
#include "studio/inspector/StudioCameraSection.h"
#include "studio/inspector/StudioCameraSidebarState.h"
#include "studio/model/StudioModelHarness.h"
#include "support/QtTestApplication.h"
#include "ui/DesignTokens.h"
#include "ui/widgets/EditorSidebar.h"

namespace studio::testing {
namespace {

// A small stand-in for a camera picture: a head and shoulders on a room.
QImage cameraStill() {
    QImage image(160, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(96, 110, 128));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 60, 110));
    p.drawEllipse(QRectF(35, 80, 90, 80));
    p.setBrush(QColor(224, 172, 140));
    p.drawEllipse(QRectF(58, 22, 44, 56));
    return image;
}

class CameraPicturesTest : public StudioModelTest {
protected:
    void SetUp() override {
        StudioModelTest::SetUp();
        testing_support::ensureApplication();
        const char* shots = std::getenv("KC_SHOTS");
        folder = shots && *shots ? fs::path(shots) : root() / "shots";
        fs::create_directories(folder);
    }
    void TearDown() override {
        ui::setAppAppearance(ui::Appearance::light);
        StudioModelTest::TearDown();
    }

    QImage picture(RecordingStudioModel& studio, StudioCameraSidebarState& state) {
        ui::EditorSidebar sidebar({{"camera", "Camera", "web.camera"}}, "camera", true,
                                  [&](const ui::EditorSidebar::Section&, const ui::InspectorContext& context) {
                                      return new StudioCameraSection(studio, state, context);
                                  });
        sidebar.resize(388, 1500);
        sidebar.show();
        EXPECT_TRUE(testing_support::processEventsUntil([&] { return sidebar.isVisible(); }));
        settle();
        QCoreApplication::processEvents();
        return sidebar.grab().toImage();
    }

    fs::path folder;
};

TEST_F(CameraPicturesTest, CameraSectionInLightAndDark) {
    const fs::path session = makeSession({.seconds = 12, .camera = true});
    RecordingStudioModel& studio = openLoaded(session);
    studio.addCameraSceneAtPlayhead();
    studio.seek(6);
    studio.addCameraSceneAtPlayhead();
    StudioCameraSidebarState state;

    std::map<std::string, QImage> pictures;
    const auto take = [&](const std::string& name) {
        for (const ui::Appearance appearance : {ui::Appearance::light, ui::Appearance::dark}) {
            ui::setAppAppearance(appearance);
            pictures[name + (appearance == ui::Appearance::light ? "-light" : "-dark")] = picture(studio, state);
        }
    };
    // The camera movie can't be read: the tiles draw their placeholders.
    take("camera-placeholders");
    EXPECT_FALSE(state.cameraFaceFrame());

    // A readable camera movie: its still and the graded looks, with the grade sliders open.
    const fs::path movie = session / "camera.mov";
    movieReader.setMovie(movie, {.pixelWidth = 160, .pixelHeight = 120, .duration = 6.0, .hasVideo = true});
    movieReader.setFrames(movie, {{cameraStill(), 0.0}});
    state.setShowsCameraAdjust(true);
    take("camera-stills");
    ASSERT_TRUE(state.cameraFaceFrame());
    EXPECT_EQ(state.cameraLookFrames().size(), kStudioCameraLooks.size());

    for (const auto& [name, image] : pictures) {
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(QString::fromStdString((folder / (name + ".png")).string())));
    }
    // Light and dark differ, and the stills change what the tiles show.
    EXPECT_NE(pictures["camera-stills-light"], pictures["camera-stills-dark"]);
    EXPECT_NE(pictures["camera-stills-light"], pictures["camera-placeholders-light"]);
}

}  // namespace
}  // namespace studio::testing
