// A test tool: flattens one picture with a fixed set of marks under each fixture look, so the
// results can be looked at. Usage: kc_look_flatten <picture> <output folder>
#include <QGuiApplication>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "annotation/editor/look/AnnotatedImageFlattening.h"
#include "annotation/editor/look/BundledWallpapers.h"
#include "platform/linux/QtImageCodec.h"

namespace {

using namespace annotation;

AnnoShape shape(const char* id, double x, double y, AnnoShapeKind kind,
                std::optional<AnnoShapeLayer> layer = std::nullopt) {
    AnnoShape s;
    s.id = AnnoShapeID{id};
    s.x = x;
    s.y = y;
    s.kind = std::move(kind);
    s.layer = layer;
    return s;
}

// Marks sized for the picture: a box, an arrow, a cover, a text on the canvas layer.
std::vector<AnnoShape> marks(QSize size) {
    const double u = std::max(size.width(), size.height()) / 100.0;
    GeoProps box;
    box.w = 30 * u;
    box.h = 15 * u;
    box.strokeWidth = 0.5 * u;
    ArrowProps arrow;
    arrow.start = {0, 0, 1};
    arrow.end = {20 * u, 10 * u, 1};
    arrow.strokeWidth = 0.6 * u;
    RedactionProps cover;
    cover.w = 20 * u;
    cover.h = 6 * u;
    cover.density = 0.6;
    TextProps text;
    text.text = "Kestrel Capture";
    text.fontSize = 3 * u;
    return {shape("box", 10 * u, 8 * u, box), shape("arrow", 45 * u, 30 * u, arrow),
            shape("cover", 60 * u, 8 * u, cover),
            shape("text", 8 * u, 40 * u, text, AnnoShapeLayer::canvas)};
}

AnnotationBackgroundStyle backdrop() {
    if (auto tide = BundledWallpapers::defaultWallpaper().backgroundStyle()) return *tide;
    return AnnotationBackgroundStyle::gradient(AnnotationBackgroundGradient::presets().front());
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: kc_look_flatten <picture> <output folder>\n");
        return 2;
    }
    const std::filesystem::path source = argv[1];
    const std::filesystem::path folder = argv[2];
    std::filesystem::create_directories(folder);
    platform::QtImageCodec codec;
    const auto picture = loadFullResolutionImage(source, codec);
    if (!picture) {
        std::fprintf(stderr, "%s\n", describe(picture.error()).c_str());
        return 1;
    }
    const auto shapes = marks(picture->size());

    struct Fixture {
        const char* name;
        std::function<void(AnnotationBackgroundSettings&)> change;
    };
    const std::vector<Fixture> fixtures{
        {"bare", [](auto&) {}},
        {"window-light",
         [](auto& l) {
             l.style = backdrop();
             l.windowFrame = AnnotationWindowFrame::window;
         }},
        {"browser-dark",
         [](auto& l) {
             l.style =
                 AnnotationBackgroundStyle::gradient(AnnotationBackgroundGradient::presets()[12]);
             l.windowFrame = AnnotationWindowFrame::browser;
             l.windowFrameTone = AnnotationWindowFrameTone::dark;
             l.browserAddress = "kestrelcapture.example/screenshots";
         }},
        {"laptop",
         [](auto& l) {
             l.style = backdrop();
             l.backdropBlur = 0.5;
             l.windowFrame = AnnotationWindowFrame::macBook;
         }},
        {"iso-left",
         [](auto& l) {
             l.style = backdrop();
             l.backdropGrain = 0.4;
             l.windowFrame = AnnotationWindowFrame::window;
             l.camera.rotationXDegrees = 40;
             l.camera.rotationYDegrees = 28;
             l.camera.rollDegrees = -12;
             l.camera.fieldOfViewDegrees = 22;
             l.camera.zoom = 0.84;
         }},
        {"border-square",
         [](auto& l) {
             l.style = AnnotationBackgroundStyle::solid({"ink", "Ink", 0.1, 0.1, 0.12, 1});
             l.border.isEnabled = true;
             l.aspectRatio = AnnotationBackgroundAspectRatio::square;
             l.shadowStyle = AnnotationShadowStyle::glow;
         }},
        {"blur-clipped",
         [](auto& l) {
             l.progressiveBlur.isEnabled = true;
             l.progressiveBlur.edgeMode = AnnotationProgressiveBlurEdgeMode::clipped;
         }},
        {"blur-bleed",
         [](auto& l) {
             l.style = backdrop();
             l.progressiveBlur.isEnabled = true;
             l.progressiveBlur.mode = AnnotationProgressiveBlurMode::directional;
         }},
    };
    int failures = 0;
    for (const Fixture& fixture : fixtures) {
        AnnotationBackgroundSettings look;
        fixture.change(look);
        const auto out = folder / (std::string(fixture.name) + ".png");
        const auto written =
            flattenAnnotatedImage(source, {shapes, {}}, look, out, platform::ImageFormat::png, codec);
        if (!written) {
            std::fprintf(stderr, "%s: %s\n", fixture.name, describe(written.error()).c_str());
            ++failures;
        } else {
            std::printf("%s\n", out.string().c_str());
        }
    }
    return failures == 0 ? 0 : 1;
}
