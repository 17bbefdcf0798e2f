// Editing speed: moving many marks (the engine step alone and with a full-HD repaint of the
// canvas), and a Shift-corner resize of a selection holding magnifiers kept in lens bounds.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <memory>
#include <string>

#include "annotation/engine/AnnoEditor.h"
#include "annotation/engine/view/AnnoCanvasHost.h"

namespace {

using namespace annotation;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

QApplication& application() {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return *app;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "kc_annotation_bench";
    static char* argv[] = {name, nullptr};
    return *new QApplication(argc, argv);  // kept: Qt's caches outlive the benchmarks
}

// A sample at a page point of a picture shown at scale 1 from the view's origin.
PointerInfo at(double x, double y, bool shift = false) {
    PointerInfo info;
    info.screenPoint = info.pagePoint = info.canvasScreenPoint = info.canvasPagePoint = {x, y, 1};
    info.pictureScreenPoint = info.picturePagePoint = Vec{x, y, 1};
    info.shift = shift;
    return info;
}

AnnoShape rectangle(int i, double x, double y) {
    return AnnoShape{.id = {"r" + std::to_string(i)},
                     .x = x,
                     .y = y,
                     .opacity = 1,
                     .kind = GeoProps{.w = 60, .h = 40, .strokeWidth = 4}};
}

// 500 rectangles over a full-HD picture, the first 50 selected, the select tool pressed on
// the first of them.
struct MoveScene {
    AnnoEditor editor;

    MoveScene() {
        editor.setViewport({.imageFrame = {0, 0, kWidth, kHeight},
                            .imageWidth = kWidth,
                            .imageHeight = kHeight});
        editor.setTool(AnnotationTool::select);
        AnnoShapeIDSet selected;
        for (int i = 0; i < 500; ++i) {
            AnnoShape shape = rectangle(i, 40 + (i % 25) * 72, 40 + (i / 25) * 48);
            if (i < 50) selected.insert(shape.id);
            editor.document().addShape(std::move(shape));
        }
        editor.setSelectedIds(std::move(selected));
        editor.pointerDown(at(70, 60));
    }
    // True when the first mark left its place (the press took the selection along).
    bool moved() const { return editor.document().shape({"r0"})->x != 40; }
    // Alternates between two pointer positions so every step moves the selection.
    PointerInfo next(std::int64_t step) const {
        const double d = (step % 2 == 0) ? 25 : 5;
        return at(70 + d, 60 + d);
    }
};

void BM_MoveFiftyOfFiveHundred_EngineStep(benchmark::State& state) {
    application();
    MoveScene scene;
    std::int64_t step = 0;
    for (auto _ : state) scene.editor.pointerMove(scene.next(step++));
    if (!scene.moved()) state.SkipWithError("the selection did not move");
    scene.editor.pointerUp(scene.next(step));
}
BENCHMARK(BM_MoveFiftyOfFiveHundred_EngineStep)->Unit(benchmark::kMicrosecond);

// The engine step and a repaint of the whole host (picture and canvas) into a 1920×1080 image.
void BM_MoveFiftyOfFiveHundred_StepAndRepaint(benchmark::State& state) {
    application();
    MoveScene scene;
    QImage picture(kWidth, kHeight, QImage::Format_RGB32);
    picture.fill(QColor(200, 210, 220));
    AnnoCanvasHost host(scene.editor);
    host.resize(kWidth, kHeight);
    host.setPicture(picture);
    host.refresh();
    QImage frame(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    std::int64_t step = 0;
    for (auto _ : state) {
        scene.editor.pointerMove(scene.next(step++));
        frame.fill(Qt::transparent);
        QPainter painter(&frame);
        host.render(&painter);
        painter.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
    if (!scene.moved()) state.SkipWithError("the selection did not move");
    scene.editor.pointerUp(scene.next(step));
}
BENCHMARK(BM_MoveFiftyOfFiveHundred_StepAndRepaint)->Unit(benchmark::kMillisecond);

// 18 rectangles and two magnifiers selected; the bottom-right corner dragged with Shift, the
// lenses kept inside the picture.
void BM_ShiftCornerResizeWithMagnifiers(benchmark::State& state) {
    application();
    AnnoEditor editor;
    editor.setViewport(
        {.imageFrame = {0, 0, kWidth, kHeight}, .imageWidth = kWidth, .imageHeight = kHeight});
    editor.setLensBounds([] { return std::optional<Box>(Box{0, 0, kWidth, kHeight}); });
    editor.setTool(AnnotationTool::select);
    AnnoShapeIDSet selected;
    for (int i = 0; i < 18; ++i) {
        AnnoShape shape = rectangle(i, 100 + (i % 6) * 80, 100 + (i / 6) * 60);
        selected.insert(shape.id);
        editor.document().addShape(std::move(shape));
    }
    for (int i = 0; i < 2; ++i) {
        AnnoShape lens{.id = {"lens" + std::to_string(i)},
                       .x = 300.0 + i * 200,
                       .y = 320,
                       .opacity = 1,
                       .kind = MagnifierProps{.w = 120, .h = 120, .zoom = 2}};
        selected.insert(lens.id);
        editor.document().addShape(std::move(lens));
    }
    editor.setSelectedIds(std::move(selected));
    Vec corner;
    for (const auto& [handle, position] : editor.handlePositions()) {
        if (handle == AnnoSelectionHandle{AnnoSelectionHandle::Kind::bottomRight}) corner = position;
    }
    const Box lensBefore = *editor.document().pageBounds({"lens0"});
    editor.pointerDown(at(corner.x, corner.y));
    std::int64_t step = 0;
    for (auto _ : state) {
        // Grows far enough that the lenses meet the picture's edge on every other step.
        const double d = (step++ % 2 == 0) ? 1200 : 40;
        editor.pointerMove(at(corner.x + d, corner.y + d * 0.3, true));
    }
    const Box lensAfter = *editor.document().pageBounds({"lens0"});
    if (lensAfter.w == lensBefore.w) state.SkipWithError("the selection was not resized");
    editor.pointerUp(at(corner.x, corner.y, true));
}
BENCHMARK(BM_ShiftCornerResizeWithMagnifiers)->Unit(benchmark::kMicrosecond);

}  // namespace
