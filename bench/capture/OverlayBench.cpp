// How long the capture overlay takes to appear: from the request (run) until every panel is
// exposed and has painted its frozen picture once, over a 4K display at scale 2 next to a
// 1080p display at scale 1. Runs on Qt's offscreen platform, so it measures our work (the
// snapshots, the panels, the first paint), not a display server.
//
// BM_OverlayShown grabs the same scripted pictures every run, which the fake hands out
// without copying: it is the overlay's own cost. BM_OverlayShownWithFreshGrabs scripts the
// pictures anew before each run, so each grab copies them into a new image once, about what
// an X11 grab does (the server writes the display into shared memory, then one pass makes
// the opaque ARGB32 picture); the X server's own time is still not in it.
#include <chrono>
#include <cstdint>
#include <map>

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QWindow>
#include <benchmark/benchmark.h>

#include "capture/view/CaptureChromeHostingView.h"
#include "capture/view/CaptureOverlayCanvas.h"
#include "capture/view/CaptureOverlayChrome.h"
#include "capture/view/CaptureOverlayController.h"
#include "capture/view/CaptureOverlayPanel.h"
#include "capture/view/ChromePieceMotion.h"
#include "platform/Defaults.h"
#include "platform/QtScheduler.h"
#include "platform/fake/FakeScreenSource.h"

namespace {

QApplication& application() {
    static int argc = 1;
    static char name[] = "kc_capture_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        return new QApplication(argc, argv);  // never destroyed: Qt's caches outlive main
    }();
    return *app;
}

// A desktop-like picture: flat areas, bands and some text, in device pixels.
QImage desktopPicture(QSize size) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(0x2b, 0x6c, 0xb0));
    QPainter painter(&image);
    for (int y = 0; y < size.height(); y += 180) {
        painter.fillRect(QRect(0, y, size.width(), 60), QColor(0xee, 0xee, 0xee));
    }
    painter.setPen(Qt::black);
    for (int y = 20; y < size.height(); y += 180) {
        painter.drawText(QPoint(40, y + 20), QStringLiteral("Kestrel Capture overlay benchmark"));
    }
    return image;
}

// Notes the first paint of each canvas.
class PaintWatch final : public QObject {
public:
    std::map<QObject*, bool> painted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted[watched] = true;
        return false;
    }
};

enum class Grabs { reused, fresh };

// The two displays of every run: a 4K display at scale 2 beside a 1080p one at scale 1.
void setUpDisplays(platform::FakeScreenSource& source);

void measureOverlay(benchmark::State& state, Grabs grabs) {
    application();
    platform::FakeScreenSource source;
    platform::Screen retina{.displayID = 1,
                            .name = "DP-1",
                            .frame = QRectF(0, 0, 1920, 1080),
                            .visibleFrame = QRectF(0, 0, 1920, 1080),
                            .scaleFactor = 2};
    platform::Screen plain{.displayID = 2,
                           .name = "HDMI-1",
                           .frame = QRectF(1920, 0, 1920, 1080),
                           .visibleFrame = QRectF(1920, 0, 1920, 1080),
                           .scaleFactor = 1};
    source.setDisplays({retina, plain});
    const QImage retinaPicture = desktopPicture(QSize(3840, 2160));
    const QImage plainPicture = desktopPicture(QSize(1920, 1080));
    source.setPicture(1, retinaPicture);
    source.setPicture(2, plainPicture);
    platform::Defaults defaults;
    platform::QtScheduler scheduler;
    capture::OverlayServices services{source, defaults, scheduler};
    services.pointerLocation = [] { return QPointF(600, 400); };
    services.keyboardModifiers = [] { return Qt::KeyboardModifiers(); };
    capture::CaptureOverlayController overlay(services);
    if (grabs == Grabs::reused) {
        // The fake cuts each display once; keep that out of the first measured run.
        for (const std::uint32_t displayID : {1u, 2u}) (void)source.grabDisplay(displayID);
    }

    for (auto _ : state) {
        if (grabs == Grabs::fresh) {
            source.setPicture(1, retinaPicture);
            source.setPicture(2, plainPicture);
        }
        PaintWatch watch;
        const auto start = std::chrono::steady_clock::now();
        overlay.run(std::nullopt, [](auto) {});
        const auto panels = overlay.panels();
        for (auto* panel : panels) panel->canvas().installEventFilter(&watch);
        const auto shown = [&] {
            for (auto* panel : panels) {
                if (!panel->windowHandle() || !panel->windowHandle()->isExposed() ||
                    !watch.painted[&panel->canvas()]) {
                    return false;
                }
            }
            return true;
        };
        // Bounded: a run that never shows its panels fails the benchmark instead of hanging.
        for (int round = 0; round < 1000 && !shown(); ++round) {
            QApplication::processEvents(QEventLoop::AllEvents);
        }
        const auto end = std::chrono::steady_clock::now();
        if (!shown()) {
            state.SkipWithError("the overlay's panels were never painted");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());

        overlay.finish(std::nullopt);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}
// The overlay of the bar's benchmarks over the two fake displays: the pointer on the 4K one,
// no keys held.
struct BarOverlay {
    static capture::OverlayServices services(platform::FakeScreenSource& source,
                                             platform::Defaults& defaults,
                                             platform::QtScheduler& scheduler) {
        capture::OverlayServices services{source, defaults, scheduler};
        services.pointerLocation = [] { return QPointF(600, 400); };
        services.keyboardModifiers = [] { return Qt::KeyboardModifiers(); };
        return services;
    }

    platform::FakeScreenSource source;
    // The displays are in place before the overlay is made.
    bool displaysSet = (setUpDisplays(source), true);
    platform::Defaults defaults;
    platform::QtScheduler scheduler;
    capture::CaptureOverlayController overlay{services(source, defaults, scheduler)};
};

// From the release of a drag on the 4K display to the capture bar's first paint beside it.
void BM_BarShownAfterDrag(benchmark::State& state) {
    application();
    BarOverlay bench;
    auto& overlay = bench.overlay;
    for (auto _ : state) {
        overlay.run(std::nullopt, [](auto) {});
        auto* panel = overlay.panel(1);
        for (int round = 0; round < 1000 && !(panel->windowHandle() && panel->windowHandle()->isExposed());
             ++round) {
            QApplication::processEvents(QEventLoop::AllEvents);
        }
        overlay.pointerPressed(QPointF(400, 300), 1);
        overlay.pointerDragged(QPointF(700, 500));
        overlay.pointerDragged(QPointF(1000, 700));
        QApplication::processEvents();
        auto& chrome = panel->chromeHost().chrome();
        PaintWatch watch;
        panel->canvas().installEventFilter(&watch);
        const auto start = std::chrono::steady_clock::now();
        overlay.pointerReleased(QPointF(1000, 700));
        QWidget* bar = chrome.captureBar();
        if (bar) bar->installEventFilter(&watch);
        for (int round = 0; round < 1000 && bar && !watch.painted[bar]; ++round) {
            QApplication::processEvents(QEventLoop::AllEvents);
        }
        const auto end = std::chrono::steady_clock::now();
        if (!bar || !watch.painted[bar]) {
            state.SkipWithError("the capture bar was never painted");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        // The canvas repaints the whole display in the same pass; what that alone costs.
        const auto canvasStart = std::chrono::steady_clock::now();
        panel->canvas().repaint();
        state.counters["canvasRepaintMs"] = benchmark::Counter(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - canvasStart).count());
        bar->removeEventFilter(&watch);
        panel->canvas().removeEventFilter(&watch);
        overlay.finish(std::nullopt);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_BarShownAfterDrag)->Unit(benchmark::kMillisecond)->UseManualTime();

// The first frame of the capture bar changing step on the 4K display: the repaint of the bar's
// region, that is the canvas beneath it and the bar as its motion draws it (the capsule at its
// sprung width, the old and the new controls cross-faded). The counter stepChangeMs is what
// the change itself costs when it starts: the new controls, their layout and a picture of the
// old ones; restFrameMs is the same repaint with the bar at rest.
void BM_BarStepChangeFrame(benchmark::State& state) {
    application();
    BarOverlay bench;
    auto& overlay = bench.overlay;
    overlay.run(std::nullopt, [](auto) {});
    auto* panel = overlay.panel(1);
    overlay.pointerPressed(QPointF(400, 300), 1);
    overlay.pointerDragged(QPointF(1000, 700));
    overlay.pointerReleased(QPointF(1000, 700));
    auto& chrome = panel->chromeHost().chrome();
    const auto settled = [&] { return !chrome.captureBarMotion().isMoving(); };
    // The bar's entrance runs on real timers: wait for them, for at most five seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!settled() && std::chrono::steady_clock::now() < deadline) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    QWidget* bar = chrome.captureBar();
    if (!bar || !settled()) {
        state.SkipWithError("the capture bar never came to rest");
        return;
    }
    // The same repaint with the bar at rest, for comparison.
    const QRect restRegion(chrome.mapTo(panel, bar->geometry().topLeft()) - QPoint(80, 20),
                           bar->size() + QSize(160, 40));
    const auto restStart = std::chrono::steady_clock::now();
    constexpr int kRestFrames = 20;
    for (int frame = 0; frame < kRestFrames; ++frame) panel->repaint(restRegion);
    state.counters["restFrameMs"] = std::chrono::duration<double, std::milli>(
        std::chrono::steady_clock::now() - restStart).count() / kRestFrames;
    double stepChangeMs = 0;
    for (auto _ : state) {
        const bool setup = overlay.barStep() == capture::BarStep::recordSetup;
        const auto changeStart = std::chrono::steady_clock::now();
        if (setup) overlay.leaveRecordSetup();
        else overlay.perform(capture::CaptureAction::record);
        stepChangeMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - changeStart).count();
        if (!chrome.captureBarMotion().isChangingContent()) {
            state.SkipWithError("the step change did not start a cross-fade");
            break;
        }
        const QRect region(chrome.mapTo(panel, bar->geometry().topLeft()) - QPoint(80, 20),
                           bar->size() + QSize(160, 40));
        const auto start = std::chrono::steady_clock::now();
        panel->repaint(region);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["stepChangeMs"] = stepChangeMs;
    overlay.finish(std::nullopt);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}
BENCHMARK(BM_BarStepChangeFrame)->Unit(benchmark::kMillisecond)->UseManualTime();

void setUpDisplays(platform::FakeScreenSource& source) {
    source.setDisplays({
        platform::Screen{.displayID = 1, .name = "DP-1", .frame = QRectF(0, 0, 1920, 1080),
                         .visibleFrame = QRectF(0, 0, 1920, 1080), .scaleFactor = 2},
        platform::Screen{.displayID = 2, .name = "HDMI-1", .frame = QRectF(1920, 0, 1920, 1080),
                         .visibleFrame = QRectF(1920, 0, 1920, 1080), .scaleFactor = 1},
    });
    source.setPicture(1, desktopPicture(QSize(3840, 2160)));
    source.setPicture(2, desktopPicture(QSize(1920, 1080)));
}

void BM_OverlayShown(benchmark::State& state) { measureOverlay(state, Grabs::reused); }
void BM_OverlayShownWithFreshGrabs(benchmark::State& state) { measureOverlay(state, Grabs::fresh); }
BENCHMARK(BM_OverlayShown)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_OverlayShownWithFreshGrabs)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
