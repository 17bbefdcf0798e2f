// Checks what the real program left after two screenshots were edited one after the other:
// "kc_two_shots_check FIRST.png SECOND.png" reads both screenshots of the history with their
// documents. The first holds a box and an arrow whose end was dropped on the box before the box
// moved away: the saved picture draws the arrow as the editor lays it out, ending at the box's
// outline (the picture equals the document drawn with its bindings, and not the one drawn from
// the arrow's own points), and the arrow's end lies outside the box, near its edge. The second
// screenshot was never given a look of its own: its document holds the first one's look.
// Prints each problem and ends with status 1 when there is one.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include <QGuiApplication>
#include <QImage>

#include "annotation/editor/AnnotationDocument.h"
#include "annotation/editor/StoredLookConversion.h"
#include "annotation/editor/look/AnnotatedImageFlattening.h"
#include "annotation/engine/AnnoDocument.h"
#include "library/HistoryFiles.h"
#include "platform/linux/QtImageCodec.h"
#include "ToolProblems.h"

namespace {

namespace fs = std::filesystem;
using namespace annotation;

using road_tool::expect;
using road_tool::problems;

// The mean difference of the channels of two pictures of one size, in 1/255 steps; 255 when
// their sizes differ.
double meanDifference(const QImage& first, const QImage& second) {
    if (first.size() != second.size() || first.isNull()) return 255;
    const QImage a = first.convertToFormat(QImage::Format_ARGB32);
    const QImage b = second.convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            sum += std::abs(qRed(pa[x]) - qRed(pb[x])) + std::abs(qGreen(pa[x]) - qGreen(pb[x])) +
                   std::abs(qBlue(pa[x]) - qBlue(pb[x]));
        }
    }
    return sum / (3.0 * a.width() * a.height());
}

double distanceOutside(const Box& box, const Vec& point) {
    const double dx = std::max({box.x - point.x, 0.0, point.x - box.maxX()});
    const double dy = std::max({box.y - point.y, 0.0, point.y - box.maxY()});
    return std::hypot(dx, dy);
}

bool inside(const Box& box, const Vec& point) {
    return point.x > box.x && point.x < box.maxX() && point.y > box.y && point.y < box.maxY();
}

void checkBoundArrow(const fs::path& shot, const platform::ImageCodec& codec) {
    const auto document = readAnnotationDocument(shot);
    if (!document) {
        expect(false, "the first screenshot has no document");
        return;
    }
    const auto binding = std::ranges::find_if(document->bindings, [](const ArrowBinding& b) {
        return b.terminal == ArrowTerminal::end;
    });
    if (binding == document->bindings.end()) {
        expect(false, "the arrow's end isn't bound to the box");
        return;
    }
    AnnoDocument marks;
    marks.replaceContents(document->shapes, document->bindings);
    const auto arrow = marks.shape(binding->arrowId);
    const auto target = marks.pageBounds(binding->toId);
    const auto layout = marks.arrowInfo(binding->arrowId);
    if (!arrow || !target || !layout || !layout->isValid) {
        expect(false, "the bound arrow or its box is missing from the document");
        return;
    }
    const auto* props = arrow->as<ArrowProps>();
    const Vec released{arrow->x + props->end.x, arrow->y + props->end.y, 1};
    const Vec end{arrow->x + layout->end.point.x, arrow->y + layout->end.point.y, 1};
    std::printf("box %.0f,%.0f %.0fx%.0f; pointer let go at %.0f,%.0f; the arrow ends at %.0f,%.0f\n",
                target->x, target->y, target->w, target->h, released.x, released.y, end.x, end.y);
    expect(distanceOutside(*target, released) > 20,
           "the box wasn't moved away from where the arrow was let go");
    expect(!inside(*target, end), "the arrow's head lies inside the box");
    expect(distanceOutside(*target, end) < 20, "the arrow doesn't end at the box's outline");

    const auto base = loadFullResolutionImage(library::baseImageURL(shot), codec);
    if (!base) {
        expect(false, "the first screenshot's base picture doesn't read");
        return;
    }
    const QImage saved(QString::fromStdString(shot.string()));
    const AnnotationBackgroundSettings look = backgroundSettings(document->background, {});
    const auto bound = renderFlattenedImage(*base, {document->shapes, document->bindings}, look);
    const auto unbound = renderFlattenedImage(*base, {document->shapes, {}}, look);
    if (!bound || !unbound) {
        expect(false, "the document doesn't draw");
        return;
    }
    const double fromBound = meanDifference(saved, *bound);
    const double fromUnbound = meanDifference(saved, *unbound);
    std::printf("the saved picture differs by %.3f from the bound arrow, %.3f from its own points\n",
                fromBound, fromUnbound);
    expect(fromBound < 0.5, "the saved picture isn't the document drawn with its arrow bound");
    expect(fromUnbound > fromBound, "the saved picture draws the arrow from the pointer's points");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FIRST.png SECOND.png\n", argv[0]);
        return 2;
    }
    QGuiApplication application(argc, argv);
    platform::QtImageCodec codec;
    const fs::path first = fs::absolute(argv[1]);
    const fs::path second = fs::absolute(argv[2]);
    checkBoundArrow(first, codec);

    const auto firstDocument = readAnnotationDocument(first);
    const auto secondDocument = readAnnotationDocument(second);
    expect(secondDocument.has_value(), "the second screenshot was saved without its look");
    if (firstDocument && secondDocument) {
        expect(!backgroundSettings(firstDocument->background, {}).style.isNone(),
               "the first screenshot has no backdrop");
        expect(backgroundSettings(secondDocument->background, {}) ==
                   backgroundSettings(firstDocument->background, {}),
               "the second screenshot didn't open with the first one's look");
        expect(secondDocument->shapes.empty(), "the second screenshot has marks");
    }
    return problems ? 1 : 0;
}
