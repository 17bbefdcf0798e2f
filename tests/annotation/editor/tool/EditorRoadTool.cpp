// The editor model on a screenshot the real program captured: "kc_editor_road SHOT.png" opens
// it from the screenshot history of the storage root in the environment, draws three marks
// with the pointer (a rectangle, an arrow, a numbered step), gives it the default wallpaper
// look, crops it to the middle, saves, and checks what a user would see next: the three files
// on disk, the Library showing the capture as edited, and a second editor that opens it with
// the same marks and look and nothing unsaved. Prints each problem and ends with status 1 when
// there is one; prints the saved files' paths otherwise.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <QElapsedTimer>
#include <QGuiApplication>

#include "annotation/editor/AnnotationDocument.h"
#include "annotation/editor/AnnotationEditorModel.h"
#include "annotation/editor/look/BundledWallpapers.h"
#include "library/CaptureLibraryModel.h"
#include "library/HistoryFiles.h"
#include "library/ScreenshotHistoryStore.h"
#include "platform/Defaults.h"
#include "platform/QtMainThreadPoster.h"
#include "platform/QtScheduler.h"
#include "platform/linux/FfmpegMovieReader.h"
#include "platform/linux/QtImageCodec.h"
#include "ToolProblems.h"

namespace {

namespace fs = std::filesystem;
using namespace annotation;

using road_tool::expect;
using road_tool::problems;

// Runs the event loop until `done` holds, for at most 20 s.
bool processEventsUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 20000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

// A press, a drag through the middle and a release with the selected tool, in picture pixels
// (the picture is shown untilted at its own size at the view's origin, so the point on the
// picture plane is the point in the view).
void drag(AnnotationEditorModel& model, QPointF from, QPointF to) {
    const QRectF frame(QPointF(0, 0), model.imageSize());
    const QPointF middle = (from + to) / 2;
    model.beginPress(from, from, frame);
    model.dragPress(middle, middle, frame);
    model.dragPress(to, to, frame);
    model.endPress(to, to, frame);
}

AnnotationEditorServices services(platform::Defaults& defaults, const platform::ImageCodec& codec,
                                  library::ScreenshotHistoryStore& history) {
    AnnotationEditorServices given{defaults, codec, platform::mainThreadPoster()};
    given.history = &history;
    given.modifiers = [] { return Qt::KeyboardModifiers(); };
    return given;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SHOT.png\n", argv[0]);
        return 2;
    }
    QGuiApplication application(argc, argv);
    const fs::path shot = fs::absolute(argv[1]);

    platform::Defaults defaults(platform::Defaults::standardFile());
    platform::QtImageCodec codec;
    platform::FfmpegMovieReader movies;
    library::ScreenshotHistoryStore history(movies);

    AnnotationEditorModel model(services(defaults, codec, history));
    model.load(shot);
    expect(!model.errorMessage(), "the capture didn't load: " + model.errorMessage().value_or(""));
    const QSizeF captured = model.imageSize();
    expect(!captured.isEmpty(), "the capture has no size");
    if (problems) return 1;
    const double w = captured.width();
    const double h = captured.height();

    model.selectTool(AnnotationTool::rectangle);
    drag(model, {w * 0.2, h * 0.2}, {w * 0.5, h * 0.45});
    model.selectTool(AnnotationTool::arrow);
    drag(model, {w * 0.75, h * 0.25}, {w * 0.55, h * 0.6});
    model.selectTool(AnnotationTool::numberedCircle);
    drag(model, {w * 0.3, h * 0.7}, {w * 0.3, h * 0.7});
    expect(model.engine().document().shapes().size() == 3,
           "the pointer drew " + std::to_string(model.engine().document().shapes().size()) +
               " marks, expected 3");

    AnnotationBackgroundSettings look = model.backgroundSettings();
    const auto wallpaper = BundledWallpapers::defaultWallpaper().backgroundStyle();
    expect(wallpaper.has_value(), "the default wallpaper isn't installed");
    if (wallpaper) look.style = *wallpaper;
    model.setBackgroundSettings(look);
    expect(model.backgroundSettings().hasEffects(), "the wallpaper look changes nothing");

    // The middle 80 % of each side.
    model.beginCrop();
    model.dragCropHandle(CropHandle::topLeft, {0.1, 0.1});
    model.dragCropHandle(CropHandle::bottomRight, {0.9, 0.9});
    model.applyCrop();
    const QSizeF cropped = model.imageSize();
    expect(!model.isCropping() && cropped.width() < w && cropped.height() < h,
           "the crop didn't make the picture smaller");
    expect(model.hasUnsavedChanges(), "the edits don't count as unsaved");

    std::optional<AnnotationEditorModel::SaveResult> saved;
    model.save([&](AnnotationEditorModel::SaveResult result) { saved = std::move(result); });
    if (!processEventsUntil([&] { return saved.has_value(); })) {
        std::printf("problem: the save never finished\n");
        return 1;
    }
    if (!*saved) {
        std::printf("problem: the save failed: %s\n", saved->error().description.c_str());
        return 1;
    }
    const fs::path out = saved->value().value_or(fs::path());
    expect(out == shot, "the save went to " + out.string() + ", not the capture");
    expect(!model.hasUnsavedChanges(), "unsaved changes right after the save");
    const fs::path base = library::baseImageURL(shot);
    const fs::path document = annotationDocumentURL(shot);
    expect(fs::is_regular_file(base), "no base file " + base.filename().string());
    expect(fs::is_regular_file(document), "no annotation document " + document.filename().string());

    // The Library lists the capture as edited.
    platform::QtScheduler scheduler;
    library::CaptureLibraryModel library(history, scheduler);
    library.refresh();
    const auto listed = [&]() -> const library::CaptureLibraryItem* {
        for (const auto& item : library.items()) {
            if (item.fileURL == shot) return &item;
        }
        return nullptr;
    };
    expect(processEventsUntil([&] { return !library.isLoading() && listed(); }),
           "the Library never listed the capture");
    if (const auto* item = listed()) {
        expect(item->hasEdits, "the Library doesn't show the capture as edited");
        const auto flattened = library::uprightImagePixelSize(shot).value_or(library::PixelSize{});
        expect(item->pixelWidth == static_cast<std::int64_t>(flattened.width) &&
                   item->pixelHeight == static_cast<std::int64_t>(flattened.height),
               "the Library's size isn't the saved picture's");
    }

    // A second editor opens it editable again.
    AnnotationEditorModel reopened(services(defaults, codec, history));
    reopened.load(shot);
    expect(!reopened.errorMessage(), "the saved screenshot didn't load again");
    expect(reopened.baseImageURL() == base, "the reopened editor doesn't draw on the base file");
    expect(reopened.imageSize() == cropped, "the reopened picture isn't the cropped size");
    expect(reopened.engine().document().shapes() == model.engine().document().shapes(),
           "the reopened marks differ");
    expect(storedBackground(reopened.backgroundSettings()) == storedBackground(model.backgroundSettings()),
           "the reopened look differs");
    expect(!reopened.hasUnsavedChanges(), "the reopened screenshot has unsaved changes");

    // As the editor windows do when they close: the crop's temporary pictures go.
    reopened.reset();
    model.reset();

    std::printf("captured %gx%g, cropped %gx%g\nscreenshot %s\nbase %s\ndocument %s\n", w, h,
                cropped.width(), cropped.height(), shot.c_str(), base.c_str(), document.c_str());
    return problems ? 1 : 0;
}
