// The timed marks of a recording edit document, as the renderer reads them: the document is
// decoded, its marks turned into drawable ones, and each drawn over a small frame at its
// start, middle and end (where sizes, texts and animations meet the painter).
#include <cstdlib>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "FuzzSupport.h"
#include "recorder/RecordingSession.h"
#include "studio/document/RecordingEditDocument.h"
#include "studio/render/StudioAnnotation.h"
#include "studio/render/StudioAnnotationDrawing.h"

namespace {

void ensureApplication() {
    if (QGuiApplication::instance()) return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "kc_fuzz_studio_annotations";
    static char* argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto document =
        recorder::RecordingSession::decode<studio::RecordingEditDocument>(fuzz_support::text(data, size));
    if (!document || !document->annotations) return 0;
    const auto marks = studio::render::decodeAnnotations(*document->annotations);
    if (marks.empty()) return 0;
    ensureApplication();
    QImage frame(160, 90, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::darkGray);
    const QRectF content(8, 6, 144, 78);
    for (const auto& mark : marks) {
        for (const double at : {mark.start, (mark.start + mark.end) / 2, mark.end}) {
            QImage canvas = frame;
            QPainter painter(&canvas);
            studio::render::drawAnnotationLayer(painter, frame, {mark}, at, content, content, 6);
        }
    }
    return 0;
}
