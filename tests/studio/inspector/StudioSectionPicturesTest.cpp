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
#include "platform/fake/FakeImageAnalysis.h"
#include "SoundFileProbe.h"
#include "studio/inspector/InspectorDisclosure.h"
#include "studio/inspector/StudioBackgroundEdits.h"
#include "studio/inspector/StudioBackgroundSection.h"
#include "studio/inspector/StudioCameraPreviews.h"
#include "studio/inspector/StudioCameraSection.h"
#include "studio/inspector/StudioCursorSection.h"
#include "studio/inspector/StudioMusicPage.h"
#include "studio/inspector/StudioZoomSection.h"
#include "studio/inspector/StudioSoundSection.h"
#include "studio/inspector/StudioSoundtrackPage.h"
#include "studio/model/StudioModelHarness.h"
#include "support/QtTestApplication.h"
#include "ui/DesignTokens.h"
#include "ui/widgets/EditorSidebar.h"
#include "WidgetReferencePictures.h"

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

// Pictures of one page of the sound section: `content` made inside a page of the sidebar.
QWidget* insidePage(const ui::InspectorContext& context,
                    const std::function<QWidget*(const ui::InspectorContext&)>& content) {
    ui::InspectorContext page = context;
    page.isInsidePage = true;
    return content(page);
}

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

TEST_F(SectionPicturesTest, MusicAndSoundtrackPagesInLightAndDark) {
    SoundFileProbe sounds(probe);
    useProbe(sounds);
    transcoder.onWritten = [this](const fs::path& file) { writeFile(file, "audio 192"); };
    RecordingStudioModel& studio = openLoaded(makeSession({.seconds = 65}));
    const fs::path song = root() / "picked" / "Night Drive - Extended Mix.mp3";
    writeFile(song, "audio 192");
    studio.importMusic(song);
    settle();
    ASSERT_TRUE(studio.music()) << studio.musicError().value_or("");
    studio.moveMusicBlock(6, 40, true);
    studio.setMusicSetting(&RecordingMusicSettings::fades, true);
    clock.advance(1);
    settle();

    std::map<std::string, QImage> pictures;
    for (const ui::Appearance appearance : {ui::Appearance::light, ui::Appearance::dark}) {
        ui::setAppAppearance(appearance);
        const std::string tone = appearance == ui::Appearance::light ? "light" : "dark";
        pictures["music-" + tone] = picture("Sound", "waveform", {388, 560}, [&](const ui::InspectorContext& context) {
            return insidePage(context, [&](const ui::InspectorContext& page) {
                return new StudioMusicPage(studio, {}, page);
            });
        });
    }

    const fs::path soundtrack = root() / "picked" / "narration-cleaned.wav";
    writeFile(soundtrack, "audio 72.5");
    studio.importReplacementAudio(soundtrack);
    settle();
    ASSERT_TRUE(studio.replacementAudio());
    studio.setAudioExportState(RecordingStudioExportState::exporting(0.426));
    for (const ui::Appearance appearance : {ui::Appearance::light, ui::Appearance::dark}) {
        ui::setAppAppearance(appearance);
        const std::string tone = appearance == ui::Appearance::light ? "light" : "dark";
        pictures["soundtrack-" + tone] =
            picture("Sound", "waveform", {388, 360}, [&](const ui::InspectorContext& context) {
                return insidePage(context, [&](const ui::InspectorContext& page) {
                    return new StudioSoundtrackPage(studio, {}, page);
                });
            });
    }
    studio.setAudioExportState(RecordingStudioExportState::idle());
    for (const auto& [name, image] : pictures) save(image, name);
    for (const char* name : {"music-", "soundtrack-"}) {
        EXPECT_GT(difference(pictures[std::string(name) + "light"], pictures[std::string(name) + "dark"]), 0.3)
            << name;
    }
}

TEST_F(SectionPicturesTest, CursorInLightAndDark) {
    recorder::CaptureManifest manifest;
    manifest.pointerSynthesized = true;
    manifest.pressEffectsBaked = false;
    RecordingStudioModel& drawn = openLoaded(makeSession({.seconds = 12, .manifest = manifest}));
    std::map<std::string, QImage> pictures;
    for (const ui::Appearance appearance : {ui::Appearance::light, ui::Appearance::dark}) {
        ui::setAppAppearance(appearance);
        const std::string tone = appearance == ui::Appearance::light ? "light" : "dark";
        pictures["cursor-" + tone] =
            picture("Cursor", "cursorarrow", {388, 900}, [&](const ui::InspectorContext& context) {
                return new StudioCursorSection(drawn, {}, context);
            });
    }
    manifest.pointerSynthesized = false;
    ui::setAppAppearance(ui::Appearance::light);
    RecordingStudioModel& filmed =
        openLoaded(makeSession({.seconds = 12, .manifest = manifest}, "2025-03-05-14-07-10"));
    pictures["cursor-filmed-in-light"] = picture("Cursor", "cursorarrow", {388, 500}, [&](const ui::InspectorContext& context) {
        return new StudioCursorSection(filmed, {.isInputMonitoringGranted = [] { return false; }}, context);
    });
    for (const auto& [name, image] : pictures) save(image, name);
    EXPECT_GT(difference(pictures["cursor-light"], pictures["cursor-dark"]), 0.3);
}

TEST_F(SectionPicturesTest, ZoomInLightAndDark) {
    recorder::CaptureManifest manifest;
    manifest.pointerSynthesized = true;
    const fs::path session = makeSession({.seconds = 12, .manifest = manifest});
    recorder::PointerCaptureFile input;
    for (double t : {1.0, 4.0, 7.5}) input.presses.push_back({.time = t, .x = 0.4, .y = 0.4});
    writeFile(session / "input.json", recorder::RecordingSession::encode(input).value());
    RecordingStudioModel& studio = openLoaded(session);
    std::vector<zoom::ZoomCue> cues(3);
    for (std::size_t i = 0; i < cues.size(); ++i) {
        cues[i].start = 1 + 3.5 * double(i);
        cues[i].end = cues[i].start + 2.5;
    }
    cues[1].anchorMode = zoom::ZoomAnchorMode::pinnedAnchor;
    cues[1].pinnedPoint = {0.15, 0.3};
    cues[1].angle = zoom::TiltPreset::left;
    cues[1].style = zoom::ZoomStyle::snappy;
    studio.setZoomCues(cues);
    studio.selectZoom(cues[1].id);
    // A stand-in for the screen still: a window on a desktop.
    QImage still(480, 270, QImage::Format_RGB32);
    still.fill(QColor(0x3a, 0x6e, 0xa5));
    {
        QPainter painter(&still);
        painter.fillRect(QRect(40, 30, 300, 200), QColor(0xf4, 0xf4, 0xf6));
        painter.fillRect(QRect(40, 30, 300, 22), QColor(0xd8, 0xd8, 0xdc));
        painter.fillRect(QRect(60, 70, 180, 10), QColor(0x9a, 0x9a, 0xa0));
    }
    std::map<std::string, QImage> pictures;
    for (const ui::Appearance appearance : {ui::Appearance::light, ui::Appearance::dark}) {
        ui::setAppAppearance(appearance);
        const std::string tone = appearance == ui::Appearance::light ? "light" : "dark";
        pictures["zoom-" + tone] =
            picture("Zoom", "plus.magnifyingglass", {388, 1100}, [&](const ui::InspectorContext& context) {
                return new StudioZoomSection(studio, {.screenStill = [&] { return std::optional<QImage>(still); }},
                                             context);
            });
    }
    ui::setAppAppearance(ui::Appearance::light);
    studio.setZoomEnabled(false);
    pictures["zoom-off-light"] =
        picture("Zoom", "plus.magnifyingglass", {388, 1100}, [&](const ui::InspectorContext& context) {
            return new StudioZoomSection(studio, {}, context);
        });
    for (const auto& [name, image] : pictures) save(image, name);
    EXPECT_GT(difference(pictures["zoom-light"], pictures["zoom-dark"]), 0.3);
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

// The camera popped out: the "Pop Out" tile chosen with the person cut out of the still, its
// size slider and the mirror switch, the looks below; kept as reference pictures.
TEST_F(SectionPicturesTest, CameraPoppedOutInLightAndDark) {
    platform::FakeImageAnalysis analysis;
    imageAnalysis = &analysis;
    const fs::path session = makeSession({.seconds = 12, .camera = true});
    const fs::path movie = session / "camera.mov";
    movieReader.setMovie(movie, {.pixelWidth = 160, .pixelHeight = 120, .duration = 6.0, .hasVideo = true});
    movieReader.setFrames(movie, {{cameraStill(), 0.0}});
    RecordingStudioModel& studio = openLoaded(session);
    RecordingStudioStyle style = studio.style();
    style.camera.isVisible = true;
    style.camera.layout = RecordingCameraLayout::cutout;
    style.camera.size = 0.42;
    style.camera.center = studio.cameraCenter(RecordingStudioModel::CameraCorner::bottomRight, style.camera);
    studio.setStyle(style);
    settle();
    StudioCameraSidebarState state;
    for (const ui::Appearance appearance : {ui::Appearance::light, ui::Appearance::dark}) {
        ui::setAppAppearance(appearance);
        const std::string tone = appearance == ui::Appearance::light ? "light" : "dark";
        const QImage image = picture(
            "Camera", "web.camera", {388, 960},
            [&](const ui::InspectorContext& context) { return new StudioCameraSection(studio, state, context); },
            [&] {
                settle();
                return state.cameraCutFrame().has_value() &&
                       state.cameraLookFrames().size() == kStudioCameraLooks.size();
            });
        save(image, "camera-cutout-" + tone);
        EXPECT_TRUE(matchesWidgetReference(image, "camera-cutout-" + tone));
    }
}

}  // namespace
}  // namespace studio::testing
