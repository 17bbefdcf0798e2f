// Checks what the real program left after a whole editing session on a captured invoice:
// "kc_editor_end_to_end_check SHOT.png COPY.png" reads the screenshot in the history, its
// document and the copy exported into the Pictures folder, and checks them as a user would
// see them: the two pictures are equal; the document holds three marks, three covers, a
// wallpaper and a camera; drawing the document again gives the saved picture within 1/255;
// the picture has the look's canvas size, the wallpaper in its corners, a card whose outline
// is not axis-aligned and the marks' colours; drawn flat, no e-mail address, card number or
// link can be found in it while its heading still reads; and an editor opening it again has
// the same marks to edit. Prints each problem and ends with status 1 when there is one.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "annotation/editor/AnnotationDocument.h"
#include "annotation/editor/AnnotationEditorModel.h"
#include "annotation/editor/SmartRedactionDetector.h"
#include "annotation/editor/look/AnnotatedImageFlattening.h"
#include "annotation/editor/look/AnnotationBackgroundMetrics.h"
#include "annotation/editor/look/BackdropDrawing.h"
#include "foundation/BackgroundTask.h"
#include "library/HistoryFiles.h"
#include "library/ScreenshotHistoryStore.h"
#include "platform/Defaults.h"
#include "platform/QtMainThreadPoster.h"
#include "platform/linux/FfmpegMovieReader.h"
#include "platform/linux/OpenCvFaceDetector.h"
#include "platform/linux/QtImageCodec.h"
#include "platform/linux/TesseractTextRecognizer.h"
#include "ToolProblems.h"

namespace {

namespace fs = std::filesystem;
using namespace annotation;

using road_tool::expect;
using road_tool::problems;

QImage argb(const QImage& image) { return image.convertToFormat(QImage::Format_ARGB32); }

// The largest difference of one channel between two pictures of one size, in 1/255 steps.
int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            largest = std::max({largest, std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                                std::abs(qBlue(pa[x]) - qBlue(pb[x])), std::abs(qAlpha(pa[x]) - qAlpha(pb[x]))});
        }
    }
    return largest;
}

// The mean difference of the channels over a square of `side` at (x, y) of both pictures.
double meanDifference(const QImage& a, const QImage& b, int x0, int y0, int side) {
    double sum = 0;
    for (int y = y0; y < y0 + side; ++y) {
        for (int x = x0; x < x0 + side; ++x) {
            const QRgb pa = a.pixel(x, y);
            const QRgb pb = b.pixel(x, y);
            sum += std::abs(qRed(pa) - qRed(pb)) + std::abs(qGreen(pa) - qGreen(pb)) + std::abs(qBlue(pa) - qBlue(pb));
        }
    }
    return sum / (3.0 * side * side);
}

// How many pixels are within `tolerance` of the colour in every channel.
int pixelsNear(const QImage& image, const QColor& colour, int tolerance) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (std::abs(qRed(row[x]) - colour.red()) <= tolerance &&
                std::abs(qGreen(row[x]) - colour.green()) <= tolerance &&
                std::abs(qBlue(row[x]) - colour.blue()) <= tolerance)
                ++count;
        }
    }
    return count;
}

// The colour of a mark, or nothing for a cover.
std::optional<QColor> markColour(const AnnoShape& shape) {
    const auto colour = [](const AnnotationSwatch& s) { return QColor::fromRgbF(s.red, s.green, s.blue); };
    if (const auto* geo = shape.as<GeoProps>()) return colour(geo->swatch);
    if (const auto* arrow = shape.as<ArrowProps>()) return colour(arrow->swatch);
    if (const auto* text = shape.as<TextProps>()) return colour(text->swatch);
    if (const auto* draw = shape.as<DrawProps>()) return colour(draw->swatch);
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SHOT.png COPY.png\n", argv[0]);
        return 2;
    }
    QGuiApplication application(argc, argv);
    const fs::path shot = fs::absolute(argv[1]);
    const fs::path copy = fs::absolute(argv[2]);

    const QImage saved = argb(QImage(QString::fromStdString(shot.string())));
    const QImage exported = argb(QImage(QString::fromStdString(copy.string())));
    if (saved.isNull() || exported.isNull()) {
        std::printf("problem: the screenshot or its copy doesn't read\n");
        return 1;
    }
    expect(saved.size() == exported.size() && largestDifference(saved, exported) == 0,
           "the copy in the Pictures folder isn't the screenshot in the history");

    // The document, as an editor opening the screenshot again reads it.
    platform::Defaults defaults(platform::Defaults::standardFile());
    platform::QtImageCodec codec;
    platform::FfmpegMovieReader movies;
    library::ScreenshotHistoryStore history(movies);
    AnnotationEditorServices services{defaults, codec, platform::mainThreadPoster()};
    services.history = &history;
    services.modifiers = [] { return Qt::KeyboardModifiers(); };
    AnnotationEditorModel reopened(services);
    reopened.load(shot);
    const auto document = readAnnotationDocument(shot);
    if (reopened.errorMessage() || !document) {
        std::printf("problem: the screenshot doesn't open again with its document\n");
        return 1;
    }
    const std::vector<AnnoShape>& shapes = document->shapes;
    const std::vector<ArrowBinding>& bindings = document->bindings;
    const auto covers = std::ranges::count_if(shapes, [](const AnnoShape& s) { return s.as<RedactionProps>(); });
    std::set<std::string> kinds;
    for (const AnnoShape& s : shapes)
        if (!s.as<RedactionProps>()) kinds.insert(std::string(kindName(s.kind)));
    expect(shapes.size() - covers == 3 && kinds == std::set<std::string>{"geo", "arrow", "text"},
           "the document's marks aren't a box, an arrow and a text");
    expect(covers == 3, "the document holds " + std::to_string(covers) + " covers, not 3");
    const AnnotationBackgroundSettings look = reopened.backgroundSettings();
    expect(look.style.kind() == AnnotationBackgroundStyle::Kind::customWallpaper, "the look's backdrop isn't a wallpaper");
    expect(look.camera.isActive(), "the look has no camera");
    expect(reopened.engine().document().shapes() == shapes, "the reopened editor's marks aren't the document's");
    expect(reopened.baseImageURL() == library::baseImageURL(shot), "the reopened editor doesn't draw on the base file");
    expect(!reopened.hasUnsavedChanges(), "the reopened screenshot has unsaved changes");

    // Drawn again from the base file, the document gives the saved picture.
    const auto base = loadFullResolutionImage(library::baseImageURL(shot), codec);
    if (!base) {
        std::printf("problem: the base file doesn't read\n");
        return 1;
    }
    const auto again = renderFlattenedImage(*base, {shapes, bindings}, look);
    if (!again) {
        std::printf("problem: the document doesn't draw: %s\n", describe(again.error()).c_str());
        return 1;
    }
    const QImage redrawn = argb(*again);
    expect(redrawn.size() == saved.size(), "drawn again the picture is " + std::to_string(redrawn.width()) + "x" +
                                               std::to_string(redrawn.height()));
    if (redrawn.size() == saved.size()) {
        const int largest = largestDifference(redrawn, saved);
        expect(largest <= 1, "drawn again the picture differs by " + std::to_string(largest) + "/255");
    }

    const QSizeF canvas = look.metrics(QSizeF(base->size())).canvasSize;
    expect(std::abs(canvas.width() - saved.width()) <= 1 && std::abs(canvas.height() - saved.height()) <= 1,
           "the picture isn't the look's canvas size");

    // The wallpaper alone, filling the canvas: the corners of the picture show it.
    QImage backdrop(saved.size(), QImage::Format_ARGB32_Premultiplied);
    backdrop.fill(Qt::transparent);
    {
        QPainter painter(&backdrop);
        AnnotationBackgroundRenderer::drawBackdrop(painter, look,
                                                   QRectF(QPointF(0, 0), QSizeF(saved.size())));
    }
    backdrop = argb(backdrop);
    const int side = 6;
    for (const QPoint corner : {QPoint(2, 2), QPoint(saved.width() - side - 2, 2), QPoint(2, saved.height() - side - 2),
                                QPoint(saved.width() - side - 2, saved.height() - side - 2)}) {
        expect(meanDifference(saved, backdrop, corner.x(), corner.y(), side) < 8,
               "the corner at " + std::to_string(corner.x()) + "," + std::to_string(corner.y()) +
                   " doesn't show the wallpaper");
    }

    // The card: the base file painted one colour, drawn with the look; a card seen at an angle
    // covers far less of its bounding box than an upright one with rounded corners.
    QImage plain(base->size(), QImage::Format_ARGB32_Premultiplied);
    plain.fill(QColor(255, 0, 255));
    if (const auto card = renderFlattenedImage(plain, {}, look)) {
        const QImage marked = argb(*card);
        QRect bounds;
        int inside = 0;
        for (int y = 0; y < marked.height(); ++y) {
            for (int x = 0; x < marked.width(); ++x) {
                const QRgb p = marked.pixel(x, y);
                if (qRed(p) > 240 && qGreen(p) < 15 && qBlue(p) > 240) {
                    ++inside;
                    bounds |= QRect(x, y, 1, 1);
                }
            }
        }
        const double cover = bounds.isEmpty() ? 1.0 : inside / double(bounds.width() * bounds.height());
        expect(!bounds.isEmpty() && cover < 0.9,
               "the card's outline looks axis-aligned (it covers " + std::to_string(cover) + " of its box)");
    } else {
        expect(false, "the card alone doesn't draw");
    }

    for (const AnnoShape& s : shapes) {
        if (const auto colour = markColour(s)) {
            expect(pixelsNear(saved, *colour, 10) >= 30,
                   "the " + std::string(kindName(s.kind)) + " mark's colour " + colour->name().toStdString() +
                       " isn't in the picture");
        }
    }

    // Drawn flat, with its marks and covers but no look: no private detail is left to find
    // but the amount, and the heading still reads.
    const auto flat = renderFlattenedImage(*base, {shapes, bindings}, AnnotationBackgroundSettings{});
    if (!flat) {
        std::printf("problem: the flat picture doesn't draw\n");
        return 1;
    }
    platform::TesseractTextRecognizer text;
    platform::OpenCvFaceDetector faces;
    const SmartRedactionDetector detector(text, faces, codec);
    for (const SmartRedactionRegion& region : detector.sensitiveRegions(*flat, {})) {
        expect(region.kind != SmartRedactionKind::email && region.kind != SmartRedactionKind::card &&
                   region.kind != SmartRedactionKind::link,
               "the flat picture still shows \"" + region.text + "\"");
    }
    const auto read = text.recognize(*flat);
    const bool heading = read && std::ranges::any_of(read->lines, [](const platform::RecognizedLine& line) {
                             return line.text.find("Invoice") != std::string::npos;
                         });
    expect(heading, "the heading \"Invoice\" no longer reads in the flat picture");

    reopened.reset();
    std::printf("%s: %dx%d, %zu marks and covers\n", shot.filename().c_str(), saved.width(), saved.height(),
                shapes.size());
    return problems ? 1 : 0;
}
