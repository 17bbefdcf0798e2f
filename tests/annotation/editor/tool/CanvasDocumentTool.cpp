// Puts an annotation document beside a screenshot, for the canvas road through the real
// program: "write SHOT.png WALLPAPER.jpg [bleed]" stores three marks (an outlined box, an arrow
// and a filled box) over a wallpaper look tilted "Iso left"; with "bleed", the look also blurs
// the whole scene progressively. "box SHOT.png" prints where the filled box lies
// ("x y w h" in picture pixels) as the document now holds it.
#include <cstdio>
#include <fstream>
#include <string>

#include <QGuiApplication>
#include <QImageReader>

#include "annotation/editor/AnnotationDocument.h"
#include "annotation/editor/StoredLookConversion.h"
#include "annotation/engine/ShapeProps.h"

namespace {

using namespace annotation;

AnnoShape shape(const std::string& id, double x, double y, AnnoShapeKind kind) {
    return AnnoShape{.id = {id}, .x = x, .y = y, .opacity = 1, .kind = std::move(kind)};
}

AnnotationBackgroundSettings isoLeftWallpaperLook(const std::filesystem::path& wallpaper,
                                                  bool bleed) {
    AnnotationBackgroundSettings look;
    look.style = AnnotationBackgroundStyle::customWallpaper({wallpaper});
    look.camera.rotationXDegrees = 40;
    look.camera.rotationYDegrees = 28;
    look.camera.rollDegrees = -12;
    look.camera.fieldOfViewDegrees = 22;
    look.camera.zoom = 0.84;
    look.camera.projectionVersion = 2;
    if (bleed) {
        look.progressiveBlur.isEnabled = true;
        look.progressiveBlur.edgeMode = AnnotationProgressiveBlurEdgeMode::bleed;
        look.progressiveBlur.strength = 30;
    }
    return look;
}

int write(const std::filesystem::path& shot, const std::filesystem::path& wallpaper, bool bleed) {
    const QSize size = QImageReader(QString::fromStdString(shot.string())).size();
    if (size.isEmpty()) return 1;
    const double w = size.width();
    const double h = size.height();
    AnnotationDocument document;
    document.baseImageFileName = shot.filename().string();
    const AnnotationSwatch blue{"blue", "Blue", 0.1, 0.45, 0.95, 1};
    document.shapes = {
        shape("outline", 0.08 * w, 0.1 * h, GeoProps{.w = 0.35 * w, .h = 0.3 * h, .strokeWidth = 6}),
        shape("arrow", 0, 0,
              ArrowProps{.start = {0.2 * w, 0.8 * h, 1}, .end = {0.45 * w, 0.55 * h, 1}}),
        shape("box", 0.55 * w, 0.5 * h,
              GeoProps{.w = 0.3 * w, .h = 0.3 * h, .swatch = blue, .fill = AnnoFillStyle::solid}),
    };
    document.background = storedBackground(isoLeftWallpaperLook(wallpaper, bleed));
    const auto bytes = encodeAnnotationDocument(document);
    if (!bytes) return 1;
    std::ofstream out(annotationDocumentURL(shot), std::ios::binary);
    out << *bytes;
    return out.good() ? 0 : 1;
}

int box(const std::filesystem::path& shot) {
    const auto document = readAnnotationDocument(shot);
    if (!document) return 1;
    for (const AnnoShape& mark : document->shapes) {
        const auto* geo = mark.as<GeoProps>();
        if (mark.id.raw != "box" || !geo) continue;
        std::printf("%.0f %.0f %.0f %.0f\n", mark.x, mark.y, geo->w, geo->h);
        return 0;
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "write" && (argc == 4 || argc == 5)) {
        return write(argv[2], argv[3], argc == 5 && std::string(argv[4]) == "bleed");
    }
    if (mode == "box" && argc == 3) return box(argv[2]);
    std::fprintf(stderr, "usage: %s write SHOT.png WALLPAPER.jpg [bleed] | box SHOT.png\n", argv[0]);
    return 2;
}
