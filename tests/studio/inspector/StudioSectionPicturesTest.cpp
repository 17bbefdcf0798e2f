// Pictures of the Studio sidebar's background, sound and camera sections in the sidebar, light
// and dark, offscreen. They are written to $KC_SHOTS when it is set (to be looked at), else to the
// test's temporary folder; the test checks that each holds a drawn section.

#include <gtest/gtest.h>

#include <QPainter>
#include <QVBoxLayout>
#include <cstdlib>

#include "annotation/editor/look/AnnotationWallpaperStore.h"
#include "annotation/editor/look/BackdropChoices.h"
#include "annotation/editor/view/BackdropPicker.h"
#include "studio/inspector/InspectorDisclosure.h"
#include "studio/inspector/StudioBackgroundEdits.h"
#include "studio/inspector/StudioBackgroundSection.h"
#include "studio/inspector/StudioCameraPreviews.h"
#include "studio/inspector/StudioCameraSection.h"
#include "studio/inspector/StudioSoundSection.h"
#include "studio/model/StudioModelHarness.h"
#include "support/QtTestApplication.h"
#include "ui/DesignTokens.h"
#include "ui/widgets/EditorSidebar.h"

namespace studio::testing {
namespace {

class SectionPicturesTest : public StudioModelTest {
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

    // The sidebar with one section built by `content`, drawn once it has settled.
    QImage picture(
        const std::string& section, const std::string& symbol, QSize size,
        const std::function<QWidget*(const ui::InspectorContext&)>& content,
        const std::function<bool()>& settled = [] { return true; }) {
        ui::EditorSidebar sidebar(
            {{section, section, symbol}}, section, true,
            [&](const ui::EditorSidebar::Section&, const ui::InspectorContext& context) {
                return content(context);
            });
        sidebar.resize(size);
        sidebar.show();
        EXPECT_TRUE(testing_support::processEventsUntil([&] {
            return sidebar.isVisible() && settled();
        })) << "the section never settled";
        QCoreApplication::processEvents();
        return sidebar.grab().toImage();
    }

    void save(const QImage& image, const std::string& name) {
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(QString::fromStdString((folder / (name + ".png")).string())));
    }

    fs::path folder;
};

// How far apart two pictures are: the share of sampled pixels that differ.
double difference(const QImage& a, const QImage& b) {
    int differing = 0, samples = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); y += 7) {
        for (int x = 0; x < std::min(a.width(), b.width()); x += 7) {
            ++samples;
            if (a.pixel(x, y) != b.pixel(x, y)) ++differing;
        }
    }
    return samples ? double(differing) / samples : 0;
}

TEST_F(SectionPicturesTest, BackgroundAndSoundInLightAndDark) {
    RecordingStudioModel& studio = openLoaded(makeSession({.seconds = 12}));
    annotation::AnnotationWallpaperStore store(defaults(), poster, root() / "storage");
    settle();
    StudioBackgroundSidebarState state;
    std::map<std::string, QImage> pictures;
    for (const ui::Appearance appearance : {ui::Appearance::light, ui::Appearance::dark}) {
        ui::setAppAppearance(appearance);
        const std::string tone = appearance == ui::Appearance::light ? "light" : "dark";
        StudioBackgroundSection* background = nullptr;
        const auto makeBackground = [&](const ui::InspectorContext& context) -> QWidget* {
            background = new StudioBackgroundSection(studio, {state, defaults(), &store}, context);
            return background;
        };
        const auto thumbnailsIn = [&] {
            return background && background->backdropPicker()->pendingThumbnails() == 0;
        };
        pictures["background-" + tone] =
            picture("Background", "photo", {388, 1500}, makeBackground, thumbnailsIn);

        // The motion backdrop and the advanced shadow opened.
        state.showsAdvancedShadow = true;
        setMotionOn(studio, state, true);
        pictures["background-motion-" + tone] =
            picture("Background", "photo", {388, 1100}, makeBackground);
        setMotionOn(studio, state, false);
        state.showsAdvancedShadow = false;

        pictures["sound-" + tone] =
            picture("Sound", "waveform", {388, 700}, [&](const ui::InspectorContext& context) {
                auto* column = new QWidget;
                auto* stack = new QVBoxLayout(column);
                stack->setContentsMargins(0, 0, 0, 0);
                stack->addWidget(new StudioSoundSection(studio, context, column));
                ui::InspectorContext page = context;
                page.isInsidePage = true;
                stack->addWidget(new StudioSoundEffectsPage(studio, page, column));
                return column;
            });
    }
    for (const auto& [name, image] : pictures) save(image, name);
    for (const char* name : {"background-", "background-motion-", "sound-"}) {
        EXPECT_GT(
            difference(pictures[std::string(name) + "light"], pictures[std::string(name) + "dark"]),
            0.3)
            << name;
    }
    EXPECT_GT(difference(pictures["background-light"], pictures["background-motion-light"]), 0.05);
}

// A small stand-in for a camera picture: a head and shoulders in a room.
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

TEST_F(SectionPicturesTest, CameraWithPlaceholdersAndWithStillsInLightAndDark) {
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
            pictures[name + (appearance == ui::Appearance::light ? "light" : "dark")] = picture(
                "Camera", "web.camera", {388, 1500},
                [&](const ui::InspectorContext& context) { return new StudioCameraSection(studio, state, context); },
                [&] {
                    settle();  // the section's pictures, made as it comes on screen
                    return true;
                });
        }
    };
    // The camera movie can't be read: the tiles draw their placeholders.
    take("camera-placeholders-");
    EXPECT_FALSE(state.cameraFaceFrame());

    // A readable camera movie: its still and the graded looks, with the grade sliders open.
    const fs::path movie = session / "camera.mov";
    movieReader.setMovie(movie, {.pixelWidth = 160, .pixelHeight = 120, .duration = 6.0, .hasVideo = true});
    movieReader.setFrames(movie, {{cameraStill(), 0.0}});
    state.setShowsCameraAdjust(true);
    take("camera-stills-");
    ASSERT_TRUE(state.cameraFaceFrame());
    EXPECT_EQ(state.cameraLookFrames().size(), kStudioCameraLooks.size());

    for (const auto& [name, image] : pictures) save(image, name);
    for (const char* name : {"camera-placeholders-", "camera-stills-"}) {
        EXPECT_GT(difference(pictures[std::string(name) + "light"], pictures[std::string(name) + "dark"]), 0.3)
            << name;
    }
    EXPECT_GT(difference(pictures["camera-placeholders-light"], pictures["camera-stills-light"]), 0.01);
}

}  // namespace
}  // namespace studio::testing
