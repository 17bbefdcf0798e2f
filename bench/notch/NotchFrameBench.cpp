// Notch frames, offscreen at pixel ratio 2: the home sheet halfway through its drop-in (the
// container scaled out of the housing with its shadows, the tiles fading in), and one frame of
// a live recording pill (meter, pulse ring, time).
#include <memory>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include "foundation/Clock.h"
#include "notch/NotchRecordingLink.h"
#include "notch/NotchState.h"
#include "notch/view/NotchHomeView.h"
#include "notch/view/NotchHostingView.h"
#include "notch/view/NotchShellView.h"
#include "platform/Defaults.h"
#include "recorder/RecordingAudioMeter.h"

namespace {

using namespace notch;

QApplication& application() {
    static int argc = 1;
    static char name[] = "kc_notch_bench";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

class LiveRecording final : public NotchRecordingLink {
public:
    NotchRecordingState state() const override { return NotchRecordingState::recording; }
    double elapsedTime() const override { return 754.2; }
    NotchRecordingPurpose purpose() const override { return NotchRecordingPurpose::video; }
    std::optional<std::string> sourceLabel() const override { return "Screen · 2560 × 1440"; }
    std::string sourceSymbol() const override { return "display"; }
    void stop() override {}
    void restart() override {}
    void pause() override {}
    void resume() override {}
    void discard() override {}
};

struct Scene {
    explicit Scene(const NotchSurface& surface) {
        defaults.setString("recordingMicrophoneDeviceID", "mic");
        hosting.resize(900, 300);
        shell = new NotchShellView(state,
                                   {.recording = &recording,
                                    .microphoneMeter = &meter,
                                    .defaults = &defaults,
                                    .scheduler = &clock},
                                   clock);
        hosting.setRootView(shell);
        state.setGeometry(NotchGeometry{.screenFrame = QRectF(0, 0, 1440, 900)});
        state.setSurface(surface);
        state.setPresented(true);
        hosting.show();
        QApplication::processEvents();
    }

    void render(QImage& target) {
        target.fill(Qt::transparent);
        QPainter painter(&target);
        hosting.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }

    QApplication& app = application();  // before any widget
    foundation::FakeClock clock;
    platform::Defaults defaults;
    recorder::RecordingAudioMeter meter{clock};
    LiveRecording recording;
    NotchState state;
    NotchHostingView hosting{state};
    NotchShellView* shell = nullptr;
};

QImage frameBuffer() {
    QImage image(QSize(900, 300) * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    return image;
}

void BM_HomeDropInFrame(benchmark::State& bench) {
    Scene scene(NotchSurface::home());
    // Halfway: the container and the tiles are still moving.
    for (int i = 0; i < 8; ++i) {
        scene.clock.advance(1.0 / 60);
        scene.shell->tick();
        for (auto* home : scene.hosting.findChildren<NotchHomeView*>()) home->tick();
    }
    QImage image = frameBuffer();
    for (auto _ : bench) {
        scene.render(image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_HomeDropInFrame)->Unit(benchmark::kMillisecond);

void BM_LivePillFrame(benchmark::State& bench) {
    Scene scene(NotchSurface::recording());
    scene.clock.advance(1);
    scene.shell->tick();
    QImage image = frameBuffer();
    for (auto _ : bench) {
        scene.meter.update(0.5f);
        scene.clock.advance(1.0 / 30);
        scene.render(image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_LivePillFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
