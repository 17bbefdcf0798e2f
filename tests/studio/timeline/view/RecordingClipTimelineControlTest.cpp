// The clip strip widget offscreen, with a host object holding the callbacks: the events reach
// the strip's model as they should, the host's going silences the strip, and it paints.
#include "studio/timeline/view/RecordingClipTimelineControl.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "foundation/Clock.h"
#include "platform/fake/FakeMainThreadPoster.h"
#include "platform/fake/FakeMovieSoundReader.h"
#include "studio/timeline/RecordingTimelineThumbnailStore.h"
#include "studio/timeline/RecordingTimelineWaveformStore.h"
#include "support/QtTestApplication.h"
#include "ui/DesignTokens.h"

namespace studio {
namespace {

struct Host : QObject {
    std::vector<double> seeks;
    std::vector<std::pair<double, double>> zooms;
    int deletes = 0;

    RecordingClipTimelineCallbacks callbacks()
    {
        return {.playheadDidChange = [this](double t) { seeks.push_back(t); },
                .deleteRequested = [this] { ++deletes; },
                .zoomRequested = [this](double f, double t) { zooms.emplace_back(f, t); }};
    }
};

// Made before the widgets of a fixture.
struct Application {
    Application() { testing_support::ensureApplication(); }
};

class ClipStripWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        state.timeline.segments = {RecordingClipSegment::make(0, 4), RecordingClipSegment::make(4, 10, 2),
                                   RecordingClipSegment::make(12, 20)};
        state.timeline.segments[0].transitionOut = RecordingClipTransition{RecordingClipTransition::Kind::fadeToBlack, 0.4};
        state.sourceDuration = 20;
        control.resize(1001, 64);
        host = new Host;
        control.updateFromHost(state, host, host->callbacks(), nullptr, nullptr);
    }
    void TearDown() override { delete host; }

    void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::LeftButton)
    {
        QMouseEvent event(type, at, control.mapToGlobal(at), button,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
        QApplication::sendEvent(&control, &event);
    }
    void wheel(QPoint pixels, QPoint angle, Qt::KeyboardModifiers modifiers)
    {
        QWheelEvent event(QPointF(500, 30), control.mapToGlobal(QPointF(500, 30)), pixels, angle, Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&control, &event);
    }
    void key(int code, Qt::KeyboardModifiers modifiers)
    {
        QKeyEvent event(QEvent::KeyPress, code, modifiers);
        QApplication::sendEvent(&control, &event);
    }

    Application application;
    RecordingClipTimelineHostState state;
    RecordingClipTimelineControl control;
    Host* host = nullptr;
};

TEST_F(ClipStripWidgetTest, CtrlWheelZoomsByPixelsOrLinesAndPlainWheelScrolls)
{
    wheel(QPoint(0, 22), QPoint(0, 0), Qt::ControlModifier);
    wheel(QPoint(0, 0), QPoint(0, -120), Qt::ControlModifier);
    wheel(QPoint(0, 22), QPoint(0, 0), Qt::NoModifier);
    ASSERT_EQ(host->zooms.size(), 2u);
    EXPECT_NEAR(host->zooms[0].first, std::exp2(22.0 / 220), 1e-12);
    EXPECT_NEAR(host->zooms[1].first, std::exp2(-16.0 / 220), 1e-12);
}

TEST_F(ClipStripWidgetTest, DeleteKeysDeleteWithoutUserModifiersTheKeypadFlagNotCounting)
{
    key(Qt::Key_Delete, Qt::NoModifier);
    key(Qt::Key_Delete, Qt::KeypadModifier);
    key(Qt::Key_Backspace, Qt::NoModifier);
    key(Qt::Key_Delete, Qt::ControlModifier);
    key(Qt::Key_Backspace, Qt::ShiftModifier);
    EXPECT_EQ(host->deletes, 3);
}

TEST_F(ClipStripWidgetTest, CallbacksGoSilentOnceTheHostIsGone)
{
    mouse(QEvent::MouseButtonPress, QPointF(600, 30));
    mouse(QEvent::MouseButtonRelease, QPointF(600, 30));
    ASSERT_EQ(host->seeks.size(), 1u);
    delete host;
    host = nullptr;
    mouse(QEvent::MouseButtonPress, QPointF(700, 30));
    mouse(QEvent::MouseButtonRelease, QPointF(700, 30));
    key(Qt::Key_Delete, Qt::NoModifier);  // nothing to call, and nothing crashes
}

TEST_F(ClipStripWidgetTest, TheMenuOffersDeleteOnlyWithTwoClips)
{
    const auto openMenu = [&] {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(100, 30), control.mapToGlobal(QPoint(100, 30)));
        QApplication::sendEvent(&control, &event);
        EXPECT_NE(control.openMenu(), nullptr);
        return control.openMenu();
    };
    QMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_EQ(menu->actions()[0]->text(), "Split Here");
    EXPECT_EQ(menu->actions()[2]->text(), "Delete");
    EXPECT_TRUE(menu->actions()[2]->isEnabled());
    menu->close();
    state.timeline.segments.resize(1);
    control.updateFromHost(state, host, host->callbacks(), nullptr, nullptr);
    menu = openMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->actions()[2]->isEnabled());
    menu->close();
}

// Paints the strip with real caches in the looks the Studio shows; the pictures go to
// KC_SCREENSHOT_DIR when it is set, for a person to look at.
TEST_F(ClipStripWidgetTest, PaintsClipsFramesAndWaveformInBothAppearances)
{
    platform::FakeMainThreadPoster poster;
    foundation::FakeClock clock;
    RecordingTimelineThumbnailStore thumbnails(
        [](const std::filesystem::path&, std::vector<RecordingTimelineThumbnailStore::Request> requests,
           const foundation::CancellationToken&) {
            std::vector<RecordingTimelineThumbnailStore::Sample> samples;
            for (const auto& request : requests) {
                QImage image(160, 100, QImage::Format_RGB32);
                image.fill(QColor::fromHsvF(float(std::fmod(request.sourceTime / 20, 1.0)), 0.5f, 0.8f));
                samples.push_back({request.key, image});
            }
            return samples;
        },
        poster, clock);
    platform::FakeMovieSoundReader sound;
    std::vector<float> samples(8000 * 20);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = float(std::sin(double(i) / 900) * std::sin(double(i) / 37));
    sound.setSound("screen.mov", samples);
    RecordingTimelineWaveformStore waveform(sound, poster);
    thumbnails.configure("screen.mov", 20);
    waveform.load("screen.mov");
    while (thumbnails.isBatchRunning() || waveform.peaks().empty()) {
        ASSERT_TRUE(poster.waitForPending(1, std::chrono::seconds(10)));
        poster.drain();
    }
    state.selectedClipID = state.timeline.segments[1].id;
    state.cameraLabels[state.timeline.segments[2].id] = "Wide";
    control.updateFromHost(state, host, host->callbacks(), &thumbnails, &waveform);
    const char* folder = std::getenv("KC_SCREENSHOT_DIR");
    for (const auto appearance : {ui::Appearance::light, ui::Appearance::dark}) {
        ui::forceAppearance(&control, appearance);
        const QImage picture = control.grab().toImage();
        ASSERT_FALSE(picture.isNull());
        // Something other than the background was painted inside the second clip.
        const QColor inside = picture.pixelColor(450, 20);
        EXPECT_NE(inside, picture.pixelColor(0, 0));
        if (folder)
            picture.save(QString::fromUtf8(folder) + (appearance == ui::Appearance::dark ? "/strip-dark.png" : "/strip-light.png"));
    }
    ui::clearForcedAppearance(&control);

    // Split mode with the pointer over the last clip: the dashed line and the "Cut here" pill.
    state.isSplitMode = true;
    control.updateFromHost(state, host, host->callbacks(), &thumbnails, &waveform);
    mouse(QEvent::MouseMove, QPointF(760, 30), Qt::NoButton);
    ASSERT_TRUE(control.model().splitHint());
    const QImage cutHere = control.grab().toImage();
    EXPECT_EQ(cutHere.pixelColor(int(control.model().splitHint()->pill.center().x()), 10).lightness() < 120, true);
    if (folder) cutHere.save(QString::fromUtf8(folder) + "/strip-cut-here.png");

    // Trimming the selected clip's trailing end inward: the given-up part stays as a ghost.
    state.isSplitMode = false;
    control.updateFromHost(state, host, host->callbacks(), &thumbnails, &waveform);
    const double end = control.model().clipRect(state.timeline.segments[1].id)->right();
    mouse(QEvent::MouseButtonPress, QPointF(end, 12));
    mouse(QEvent::MouseMove, QPointF(end - 120, 12));
    ASSERT_TRUE(control.model().activeTrim());
    const QImage ghost = control.grab().toImage();
    if (folder) ghost.save(QString::fromUtf8(folder) + "/strip-trim-ghost.png");
    mouse(QEvent::MouseButtonRelease, QPointF(end - 120, 12));
    control.updateFromHost(state, host, host->callbacks(), nullptr, nullptr);
}

}  // namespace
}  // namespace studio
