#pragma once

#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QString>

#include "annotation/editor/AnnotationEditorModel.h"
#include "annotation/editor/look/TiltPreset.h"
#include "annotation/editor/view/AnnotationCanvas.h"
#include "foundation/Clock.h"
#include "platform/Defaults.h"
#include "platform/fake/FakeMainThreadPoster.h"
#include "platform/linux/QtImageCodec.h"
#include "support/AnnotationBenchScenes.h"
#include "support/OffscreenApplication.h"
#include "support/TemporaryStorageRoot.h"

namespace bench_support {

// The look the editor benchmarks draw: a gradient backdrop and a window frame, tilted "Iso left"
// when `tilted`.
inline annotation::AnnotationBackgroundSettings editorBenchLook(bool tilted) {
    using namespace annotation;
    AnnotationBackgroundSettings settings;
    settings.style = AnnotationBackgroundStyle::gradient(AnnotationBackgroundGradient::presets()[12]);
    settings.windowFrame = AnnotationWindowFrame::window;
    if (tilted) settings.camera = camera(TiltPreset::isoLeft);
    return settings;
}

// An editor model holding a screen-like picture of `width` × `height` with `marks` in `look`, a
// canvas of 1440 × 900 over it and a frame of that size to paint it into. `application` names the
// offscreen application made for it.
struct EditorCanvasScene {
    EditorCanvasScene(const char* application, int width, int height, std::vector<annotation::AnnoShape> marks,
                      const annotation::AnnotationBackgroundSettings& look) {
        offscreenApplication(application);
        const std::filesystem::path file = storage.path() / "shot.png";
        screenPicture(width, height).save(QString::fromStdString(file.string()));
        model = std::make_unique<annotation::AnnotationEditorModel>(
            annotation::AnnotationEditorServices{defaults, codec, poster});
        model->load(file);
        for (annotation::AnnoShape& shape : marks) model->engine().document().addShape(shape);
        model->setBackgroundSettings(look);
        canvas = std::make_unique<annotation::AnnotationCanvas>(
            *model, annotation::AnnotationCanvasServices{poster, &clock, nullptr});
        canvas->resize(1440, 900);
        frame = QImage(1440, 900, QImage::Format_ARGB32_Premultiplied);
    }
    ~EditorCanvasScene() {
        canvas.reset();
        poster.drain();
    }
    EditorCanvasScene(const EditorCanvasScene&) = delete;
    EditorCanvasScene& operator=(const EditorCanvasScene&) = delete;

    void paint() {
        QPainter painter(&frame);
        canvas->render(painter);
    }

    TemporaryStorageRoot storage;
    platform::Defaults defaults;
    platform::QtImageCodec codec;
    platform::FakeMainThreadPoster poster;
    foundation::FakeClock clock;
    std::unique_ptr<annotation::AnnotationEditorModel> model;
    std::unique_ptr<annotation::AnnotationCanvas> canvas;
    QImage frame;
};

}  // namespace bench_support
