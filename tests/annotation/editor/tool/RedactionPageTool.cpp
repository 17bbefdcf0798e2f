// The reference interface page of the smart-redaction tests, for the road through the real
// program: "write OUT.png" draws it; "check SHOT.png X Y" finds the private details in a
// capture that shows the page's top-left corner at (X, Y), with Tesseract and OpenCV, and
// reports every planted detail not found of its kind within 4 px of its ink (exit status 1) or
// that all were.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QGuiApplication>

#include "annotation/editor/SensitivePage.h"
#include "annotation/editor/SmartRedactionDetector.h"
#include "foundation/BackgroundTask.h"
#include "foundation/JsonCoding.h"
#include "platform/linux/OpenCvFaceDetector.h"
#include "platform/linux/QtImageCodec.h"
#include "platform/linux/TesseractTextRecognizer.h"

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: %s write OUT.png | check SHOT.png X Y\n", argv[0]);
        return 2;
    }
    QGuiApplication application(argc, argv);
    const std::string mode = argv[1];
    const QString file = QString::fromLocal8Bit(argv[2]);
    const sensitive_page::Page page = sensitive_page::referencePage();
    if (mode == "write") return page.image.save(file, "PNG") ? 0 : 1;
    if (mode != "check" || argc != 5) return 2;
    const QPoint offset(std::atoi(argv[3]), std::atoi(argv[4]));

    platform::TesseractTextRecognizer text;
    platform::OpenCvFaceDetector faces;
    platform::QtImageCodec codec;
    const annotation::SmartRedactionDetector detector(text, faces, codec);
    const std::filesystem::path shot = argv[2];
    const auto regions = detector.sensitiveRegions(shot, {});
    const QImage captured(file);
    if (captured.isNull()) {
        std::fprintf(stderr, "can't read %s\n", argv[2]);
        return 1;
    }
    const QSizeF margin = annotation::textPadding(captured.width(), captured.height());
    int missing = 0;
    for (const sensitive_page::Planted& detail : page.planted) {
        const bool found = std::ranges::any_of(regions, [&](const annotation::SmartRedactionRegion& r) {
            return r.kind == detail.kind &&
                   sensitive_page::coversWithin(r.bounds, detail.ink.translated(offset), captured.size(),
                                                margin, 4);
        });
        if (!found) {
            ++missing;
            std::printf("missing: %s at %d,%d\n",
                        std::string(foundation::json::enumName(detail.kind)).c_str(),
                        detail.ink.x() + offset.x(), detail.ink.y() + offset.y());
        }
    }
    std::printf("%zu regions, %d of %zu planted details missing\n", regions.size(), missing,
                page.planted.size());
    return missing == 0 && regions.size() == page.planted.size() ? 0 : 1;
}
