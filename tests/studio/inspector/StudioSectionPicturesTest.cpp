// Pictures of the Studio sidebar's background and sound sections in the sidebar, light and
// dark, offscreen. They are written to $KC_SHOTS when it is set (to be looked at), else to the
// test's temporary folder; the test checks that each holds a drawn section.

#include <gtest/gtest.h>

#include <QVBoxLayout>
#include <cstdlib>

#include "annotation/editor/look/AnnotationWallpaperStore.h"
#include "annotation/editor/look/BackdropChoices.h"
#include "annotation/editor/view/BackdropPicker.h"
#include "SoundFileProbe.h"
#include "studio/inspector/InspectorDisclosure.h"
#include "studio/inspector/StudioBackgroundEdits.h"
#include "studio/inspector/StudioBackgroundSection.h"
#include "studio/inspector/StudioMusicPage.h"
#include "studio/inspector/StudioSoundSection.h"
#include "studio/inspector/StudioSoundtrackPage.h"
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

}  // namespace
}  // namespace studio::testing
