#include "platform/linux/TesseractTextRecognizer.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QPainter>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include "foundation/BackgroundTask.h"
#include "foundation/Log.h"
#include "foundation/SerialQueue.h"
#include "platform/QtMainThreadPoster.h"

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

// The (lower) median height of the text lines in `grey`, measured without the engine, whose
// layout pass would cost as much as a good part of the recognition itself. The picture is cut
// into upright stripes; in each, a row holds ink when its darkest and lightest pixels differ
// clearly, and a run of such rows is a piece of a line of text. Stripes keep side-by-side
// columns of text apart; the pieces of one line in neighbouring stripes are joined, so a line
// reaches from the top of its tallest letter to the bottom of its lowest, as the engine's own
// line boxes do. None when no line is found.
std::optional<double> medianLineHeight(const QImage& grey) {
    constexpr int kStripeWidth = 128;
    constexpr int kInkContrast = 40;   // grey levels between ink and ground in one row
    constexpr int kShortestLine = 6;   // rules, borders and specks are shorter or
    constexpr int kTallestLine = 200;  // taller (a picture, a vertical border)
    struct Line {
        int top = 0;
        int bottom = 0;  // exclusive
        int stripe = 0;  // the latest stripe holding a piece of it
    };
    const int width = grey.width();
    const int height = grey.height();
    std::vector<Line> lines;
    std::vector<std::size_t> previous;  // lines with a piece in the previous stripe
    std::vector<std::size_t> current;
    // A piece joins a line it mostly overlaps that reached the previous stripe, or this one
    // (a piece a letter's gap split off).
    const auto addPiece = [&](int top, int bottom, int stripe) {
        if (bottom - top > kTallestLine) return;
        for (const std::vector<std::size_t>* candidates : {&current, &previous}) {
            for (std::size_t i : *candidates) {
                Line& line = lines[i];
                const int overlap = std::min(bottom, line.bottom) - std::max(top, line.top);
                if (2 * overlap < std::min(bottom - top, line.bottom - line.top)) continue;
                line.top = std::min(line.top, top);
                line.bottom = std::max(line.bottom, bottom);
                if (line.stripe != stripe) {
                    line.stripe = stripe;
                    current.push_back(i);
                }
                return;
            }
        }
        lines.push_back({top, bottom, stripe});
        current.push_back(lines.size() - 1);
    };
    for (int stripe = 0, left = 0; left < width; ++stripe, left += kStripeWidth) {
        const int right = std::min(width, left + kStripeWidth);
        int runStart = -1;
        for (int y = 0; y <= height; ++y) {
            bool ink = false;
            if (y < height) {
                const uchar* row = grey.constScanLine(y);
                const auto [darkest, lightest] = std::minmax_element(row + left, row + right);
                ink = *lightest - *darkest >= kInkContrast;
            }
            if (ink && runStart < 0) {
                runStart = y;
            } else if (!ink && runStart >= 0) {
                addPiece(runStart, y, stripe);
                runStart = -1;
            }
        }
        previous = std::exchange(current, {});
    }
    std::vector<int> heights;
    for (const Line& line : lines) {
        if (line.bottom - line.top >= kShortestLine) heights.push_back(line.bottom - line.top);
    }
    if (heights.empty()) return std::nullopt;
    // The lower median: a heading or two over a screenful of small labels still counts as
    // small text.
    const auto middle = heights.begin() + (heights.size() - 1) / 2;
    std::ranges::nth_element(heights, middle);
    return *middle;
}

// How much to enlarge a region whose lines measure `lineHeight` pixels (none: no line found):
// small lines are brought to about kSmallLineHeight, at most doubled.
double enlargement(std::optional<double> lineHeight) {
    constexpr double kMost = 2;
    if (!lineHeight) return kMost;  // most often text too faint or too small to measure
    return std::clamp(TesseractTextRecognizer::kSmallLineHeight / *lineHeight, 1.0, kMost);
}

bool canEnlarge(const QImage& grey, double scale) {
    const double width = scale * grey.width();
    const double height = scale * grey.height();
    return width <= kMaxEnlargedSide && height <= kMaxEnlargedSide &&
           width * height <= static_cast<double>(kMaxEnlargedPixels);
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
    foundation::runOffMain(
        {.queue = *m_queue, .poster = mainThreadPoster(), .receiver = lifetimeOf(context)},
        [this, image = std::move(image), region] { return run(image, region); },
        std::move(done));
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
    const double scale = enlargement(medianLineHeight(grey));
    if (scale > 1 && canEnlarge(grey, scale)) {
        enlarged = grey.scaled(qRound(scale * grey.width()), qRound(scale * grey.height()),
                               Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The factor actually applied, so the boxes map back exactly.
        text.upscale = static_cast<double>(enlarged.width()) / grey.width();
        setImage(*api, enlarged, qRound(kScreenDpi * text.upscale));
    } else {
        setImage(*api, grey, kScreenDpi);
    }

    if (api->Recognize(nullptr) != 0) {
        api->Clear();
        return std::unexpected(TextRecognitionError::RecognitionFailed);
    }
    std::unique_ptr<tesseract::ResultIterator> lines(api->GetIterator());
    if (lines) {
        // Each side was rounded to whole pixels on its own.
        const double scaleX = enlarged.isNull() ? 1.0 : double(enlarged.width()) / grey.width();
        const double scaleY = enlarged.isNull() ? 1.0 : double(enlarged.height()) / grey.height();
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
                .box = QRectF(area.x() + left / scaleX, area.y() + top / scaleY,
                              (right - left) / scaleX, (bottom - top) / scaleY),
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
