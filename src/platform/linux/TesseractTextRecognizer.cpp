#include "platform/linux/TesseractTextRecognizer.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QMetaObject>
#include <QPainter>
#include <QPointer>
#include <tesseract/baseapi.h>
#include <tesseract/pageiterator.h>
#include <tesseract/resultiterator.h>

#include "foundation/Log.h"
#include "foundation/SerialQueue.h"

namespace platform {

namespace {

// A screen shows text at about 96 dots per inch; the engine sizes some of its noise filters
// from this, and warns when it has to guess.
constexpr int kScreenDpi = 96;
// An enlarged copy stays within what the engine and memory handle comfortably; a region too
// large for it is read as it is.
constexpr qint64 kMaxEnlargedPixels = 80'000'000;
constexpr int kMaxEnlargedSide = 30'000;

// An opaque 8-bit grey copy of the region: the engine thresholds grey levels itself, and
// transparent pixels read as the white paper they would be drawn on.
QImage greyCopy(const QImage& image, const QRect& area) {
    QImage part = image.copy(area);
    if (part.hasAlphaChannel()) {
        QImage flat(part.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, part);
        painter.end();
        part = std::move(flat);
    }
    return part.convertToFormat(QImage::Format_Grayscale8);
}

void setImage(tesseract::TessBaseAPI& api, const QImage& grey, int dpi) {
    api.SetImage(grey.constBits(), grey.width(), grey.height(), 1,
                 static_cast<int>(grey.bytesPerLine()));
    api.SetSourceResolution(dpi);
}

// The (lower) median height of the text lines a layout pass finds; none when it finds no line.
std::optional<double> medianLineHeight(tesseract::TessBaseAPI& api) {
    std::unique_ptr<tesseract::PageIterator> layout(api.AnalyseLayout());
    if (!layout) return std::nullopt;
    std::vector<int> heights;
    do {
        int left = 0, top = 0, right = 0, bottom = 0;
        if (layout->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom)) {
            heights.push_back(bottom - top);
        }
    } while (layout->Next(tesseract::RIL_TEXTLINE));
    if (heights.empty()) return std::nullopt;
    // The lower median: a heading or two over a screenful of small labels still counts as
    // small text.
    const auto middle = heights.begin() + (heights.size() - 1) / 2;
    std::ranges::nth_element(heights, middle);
    return *middle;
}

bool canEnlarge(const QImage& grey) {
    const qint64 width = 2 * qint64{grey.width()};
    const qint64 height = 2 * qint64{grey.height()};
    return width <= kMaxEnlargedSide && height <= kMaxEnlargedSide &&
           width * height <= kMaxEnlargedPixels;
}

std::string trimmed(std::string text) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; };
    while (!text.empty() && isSpace(text.back())) text.pop_back();
    const auto first = std::ranges::find_if_not(text, isSpace);
    text.erase(text.begin(), first);
    return text;
}

}  // namespace

struct TesseractTextRecognizer::Engine {
    std::filesystem::path dataPath;
    std::unique_ptr<tesseract::TessBaseAPI> api;  // loaded on first use, then kept
    bool loadFailed = false;                      // a missing model stays missing

    tesseract::TessBaseAPI* load() {
        if (api) return api.get();
        if (loadFailed) return nullptr;
        auto made = std::make_unique<tesseract::TessBaseAPI>();
        const std::string path = dataPath.string();
        if (made->Init(path.empty() ? nullptr : path.c_str(), "eng",
                       tesseract::OEM_LSTM_ONLY) != 0) {
            foundation::log::notice("Text recognition: the English Tesseract model couldn't be "
                                    "loaded");
            loadFailed = true;
            return nullptr;
        }
        // Interface captures hold scattered labels as well as paragraphs; automatic page
        // segmentation finds both, and the reading order is rebuilt from the boxes later.
        made->SetPageSegMode(tesseract::PSM_AUTO);
        api = std::move(made);
        return api.get();
    }
};

TesseractTextRecognizer::TesseractTextRecognizer(std::filesystem::path dataPath)
    : m_engine(std::make_unique<Engine>(Engine{.dataPath = std::move(dataPath)})),
      m_queue(std::make_unique<foundation::SerialQueue>("kestrelcapture.text-recognition")) {}

TesseractTextRecognizer::~TesseractTextRecognizer() {
    m_queue.reset();  // runs what is queued, then joins, while the engine still exists
}

TextRecognizer::Result TesseractTextRecognizer::recognize(const QImage& image,
                                                          const QRect& region) {
    Result result;
    m_queue->sync([&] { result = run(image, region); });
    return result;
}

void TesseractTextRecognizer::recognizeAsync(QImage image, QRect region, QObject* context,
                                             Completion done) {
    // Made and read on the main thread only, so the check before `done` is sound.
    QPointer<QObject> receiver(context);
    m_queue->async([this, image = std::move(image), region, receiver,
                    done = std::move(done)]() mutable {
        Result result = run(image, region);
        QCoreApplication* application = QCoreApplication::instance();
        if (!application) return;  // the program is ending: nobody is left to hear it
        QMetaObject::invokeMethod(
            application,
            [receiver, done = std::move(done), result = std::move(result)] {
                if (receiver) done(result);
            },
            Qt::QueuedConnection);
    });
}

TextRecognizer::Result TesseractTextRecognizer::run(const QImage& image, const QRect& region) {
    if (image.isNull()) return std::unexpected(TextRecognitionError::InvalidImage);
    const QRect area = region.isNull() ? image.rect() : region.intersected(image.rect());
    if (area.isEmpty()) return std::unexpected(TextRecognitionError::InvalidImage);

    tesseract::TessBaseAPI* api = m_engine->load();
    if (!api) return std::unexpected(TextRecognitionError::EngineUnavailable);

    // Both images must live until the engine is cleared: it reads their pixels in place.
    const QImage grey = greyCopy(image, area);
    QImage enlarged;
    RecognizedText text;
    setImage(*api, grey, kScreenDpi);
    const std::optional<double> lineHeight = medianLineHeight(*api);
    // No line found at all is most often text too small for the layout pass to see.
    if ((!lineHeight || *lineHeight < kSmallLineHeight) && canEnlarge(grey)) {
        enlarged = grey.scaled(grey.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        text.upscale = 2;
        setImage(*api, enlarged, kScreenDpi * 2);
    }

    if (api->Recognize(nullptr) != 0) {
        api->Clear();
        return std::unexpected(TextRecognitionError::RecognitionFailed);
    }
    std::unique_ptr<tesseract::ResultIterator> lines(api->GetIterator());
    if (lines) {
        const double scale = text.upscale;
        do {
            const std::unique_ptr<char[]> utf8(lines->GetUTF8Text(tesseract::RIL_TEXTLINE));
            if (!utf8) continue;
            std::string lineText = trimmed(utf8.get());
            int left = 0, top = 0, right = 0, bottom = 0;
            if (lineText.empty() ||
                !lines->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom)) {
                continue;
            }
            text.lines.push_back(RecognizedLine{
                .text = std::move(lineText),
                .box = QRectF(area.x() + left / scale, area.y() + top / scale,
                              (right - left) / scale, (bottom - top) / scale),
                .confidence = std::clamp(lines->Confidence(tesseract::RIL_TEXTLINE) / 100.0,
                                         0.0, 1.0),
            });
        } while (lines->Next(tesseract::RIL_TEXTLINE));
    }
    lines.reset();
    api->Clear();  // frees the page; the model stays loaded
    return text;
}

}  // namespace platform
