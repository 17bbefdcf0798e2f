// Pictures of the notch's surfaces for people to look at: with KC_NOTCH_SHOT_DIR set, each case
// saves what the shell draws there as a PNG. Without it the cases only check that every
// surface draws something inside its outline.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "notch/NotchPresenterOnFakes.h"
#include "notch/NotchRecordingLink.h"
#include "notch/view/NotchHomeView.h"
#include "notch/view/NotchHostingView.h"
#include "notch/view/NotchShellView.h"
#include "recorder/RecordingAudioMeter.h"

namespace notch {
namespace {

class ShotRecording final : public NotchRecordingLink {
public:
    NotchRecordingState state() const override { return current; }
    double elapsedTime() const override { return 83.4; }
    NotchRecordingPurpose purpose() const override { return NotchRecordingPurpose::video; }
    std::optional<std::string> sourceLabel() const override { return "Screen · 2560 × 1440"; }
    std::string sourceSymbol() const override { return "display"; }
    void stop() override {}
    void restart() override {}
    void pause() override {}
    void resume() override {}
    void discard() override {}
    NotchRecordingState current = NotchRecordingState::recording;
};

class NotchSurfaceShotsTest : public ::testing::Test, public NotchPresenterOnFakes {
protected:
    // The surface `seconds` after it started to drop in (by then at rest, unless asked for
    // less).
    QImage shoot(const NotchSurface& surface, const NotchGeometry& geometry,
                 bool pillExpanded = false, double seconds = 2) {
        NotchState& state = presenter.state();
        NotchHostingView hosting(state);
        hosting.resize(QSize(900, 300));
        hosting.setRootView(new NotchShellView(state,
                                               {.recording = &recording,
                                                .microphoneMeter = &meter,
                                                .defaults = &defaults,
                                                .scheduler = &clock,
                                                .presenter = &presenter},
                                               clock));
        state.setGeometry(geometry);
        state.setRecordingPillExpanded(pillExpanded);
        state.setSurface(surface);
        state.setPresented(true);
        hosting.show();
        QApplication::processEvents();
        // Let the content finish its entrance before the picture.
        for (int i = 0; i < int(std::lround(seconds * 60)); ++i) {
            clock.advance(1.0 / 60);
            for (auto* home : hosting.findChildren<NotchHomeView*>()) home->tick();
            static_cast<NotchShellView*>(hosting.rootView())->tick();
        }
        QApplication::processEvents();
        QImage image(hosting.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(90, 110, 140));  // a desktop behind the panel
        QPainter painter(&image);
        hosting.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        painter.end();
        state.setSurface(std::nullopt);
        state.setPresented(false);
        return image;
    }

    void keep(const QImage& image, const char* name) {
        // The top centre is the notch: it must not be the desktop colour.
        EXPECT_NE(image.pixelColor(image.width() / 2, 2), QColor(90, 110, 140)) << name;
        if (const char* folder = std::getenv("KC_NOTCH_SHOT_DIR"))
            image.save(QString::fromUtf8(folder) + "/" + name + ".png");
    }

    ShotRecording recording;
    recorder::RecordingAudioMeter meter{clock};
    const NotchGeometry plain{.screenFrame = QRectF(0, 0, 1440, 900)};
    const NotchGeometry housing{.screenFrame = QRectF(0, 0, 1512, 982), .notch = QSizeF(200, 32),
                                .menuBarHeight = 32};
};

TEST_F(NotchSurfaceShotsTest, Sheets) {
    keep(shoot(NotchSurface::home(), plain), "home");
    keep(shoot(NotchSurface::home(), housing), "home-housing");
    keep(shoot(NotchSurface::settings(), plain), "settings");
    // Mid-entrance: the container still growing, the content faint, blurred and small, the
    // first tiles dropping in.
    keep(shoot(NotchSurface::home(), plain, false, 0.2), "home-drop-in-frame");
}

TEST_F(NotchSurfaceShotsTest, RecordingPill) {
    defaults.setString("recordingMicrophoneDeviceID", "mic");
    meter.update(0.4f);
    struct Case {
        NotchRecordingState state;
        const char* name;
    };
    for (const Case& c : {Case{NotchRecordingState::starting, "pill-starting"},
                          Case{NotchRecordingState::recording, "pill-recording"},
                          Case{NotchRecordingState::paused, "pill-paused"},
                          Case{NotchRecordingState::finishing, "pill-finishing"}}) {
        recording.current = c.state;
        keep(shoot(NotchSurface::recording(), plain), c.name);
        keep(shoot(NotchSurface::recording(), plain, true),
             (std::string(c.name) + "-expanded").c_str());
    }
    recording.current = NotchRecordingState::recording;
    keep(shoot(NotchSurface::recording(), housing, true), "pill-housing-expanded");
}

}  // namespace
}  // namespace notch
