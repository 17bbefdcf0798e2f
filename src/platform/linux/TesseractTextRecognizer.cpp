#include "platform/linux/TesseractTextRecognizer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <expected>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <thread>
#include <vector>

#include <omp.h>

#include <QLocale>
#include <QtMath>
#include <QPainter>
#include <QString>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include "foundation/BackgroundTask.h"
#include "foundation/Log.h"
#include "foundation/SerialQueue.h"
#include "platform/QtMainThreadPoster.h"
#include "platform/linux/PageRereads.h"
#include "platform/linux/TextLineReadings.h"

namespace platform {

namespace {

// A screen shows text at about 96 dots per inch; the engine sizes some of its noise filters
// from this, and warns when it has to guess.
constexpr int kScreenDpi = 96;
// An enlarged copy stays within what the engine and memory handle comfortably; a region too
// large for it is read as it is.
constexpr qint64 kMaxEnlargedPixels = 80'000'000;
constexpr int kMaxEnlargedSide = 30'000;
// Pages of at least this many pixels (as read, after any enlargement) are cut into bands read by
// several engines at once.
constexpr qint64 kSplitPixels = 400'000;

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

// The rows [top, bottom) of the stripe [left, right) of `grey` that hold ink, as runs: a row
// holds ink when its darkest and lightest pixels in the stripe differ clearly, leaving out the
// columns in `skipped` (indexed from `left`). A run that a frame or a rule reaches through from
// its top to its bottom (a text box's border, a window's edge) is read again without the
// columns that stay one shade all along it, so the lines inside the frame are found rather
// than the frame itself.
void inkRuns(const QImage& grey, int left, int right, int top, int bottom,
             const std::vector<bool>& skipped, int depth,
             const std::function<void(int, int)>& addRun) {
    constexpr int kInkContrast = 40;
    constexpr int kDeepestFrame = 4;  // frames inside frames, as deep as looked into
    const auto rowHasInk = [&](int y) {
        const uchar* row = grey.constScanLine(y);
        int darkest = 255, lightest = 0;
        for (int x = left; x < right; ++x) {
            if (skipped[static_cast<std::size_t>(x - left)]) continue;
            darkest = std::min<int>(darkest, row[x]);
            lightest = std::max<int>(lightest, row[x]);
        }
        return lightest - darkest >= kInkContrast;
    };
    // The columns to leave out inside [runTop, runBottom): those left out already and those of
    // one shade from its top to its bottom. Nothing when no column would be added.
    const auto steadier = [&](int runTop, int runBottom) -> std::optional<std::vector<bool>> {
        std::vector<bool> more = skipped;
        bool added = false;
        for (int x = left; x < right; ++x) {
            const auto column = static_cast<std::size_t>(x - left);
            if (more[column]) continue;
            int darkest = 255, lightest = 0;
            for (int y = runTop; y < runBottom; ++y) {
                const int value = grey.constScanLine(y)[x];
                darkest = std::min(darkest, value);
                lightest = std::max(lightest, value);
            }
            if (lightest - darkest < kInkContrast) more[column] = added = true;
        }
        if (!added) return std::nullopt;
        return more;
    };
    int runStart = -1;
    for (int y = top; y <= bottom; ++y) {
        const bool ink = y < bottom && rowHasInk(y);
        if (ink && runStart < 0) {
            runStart = y;
        } else if (!ink && runStart >= 0) {
            const int start = std::exchange(runStart, -1);
            // Without the steady columns the run may hold several lines, or none.
            if (depth < kDeepestFrame) {
                if (const auto more = steadier(start, y)) {
                    inkRuns(grey, left, right, start, y, *more, depth + 1, addRun);
                    continue;
                }
            }
            addRun(start, y);
        }
    }
}

// The (lower) median height of the text lines in `grey`, measured without the engine, whose
// layout pass would cost as much as a good part of the recognition itself. The picture is cut
// into upright stripes; in each, a run of rows holding ink is a piece of a line of text.
// Stripes keep side-by-side columns of text apart; the pieces of one line in neighbouring
// stripes are joined, so a line reaches from the top of its tallest letter to the bottom of
// its lowest, as the engine's own line boxes do. A piece joins a line only when each covers
// most of the other: a line of text beside a picture or a patterned bar is no part of it. None
// when no line is found.
std::optional<double> medianLineHeight(const QImage& grey) {
    constexpr int kStripeWidth = 128;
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
                if (2 * overlap < std::max(bottom - top, line.bottom - line.top)) continue;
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
        inkRuns(grey, left, right, 0, height, std::vector<bool>(right - left, false), 0,
                [&](int top, int bottom) { addPiece(top, bottom, stripe); });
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

std::string systemLanguage() {
    return QLocale::languageToCode(QLocale::system().language(), QLocale::ISO639Part2T)
        .toStdString();
}

// Tesseract's "give up" hook: asked between words while it recognises.
bool isCancelled(void* token, int /*words*/) {
    return static_cast<const foundation::CancellationToken*>(token)->isCancelled();
}

// The characters of the page, line by line, from the engine's symbol boxes: the line's text is
// its words joined by single spaces, so the character offsets match the text it gives.
void appendLines(tesseract::ResultIterator& it, QPointF origin, double scaleX, double scaleY,
                 std::vector<ReadLine>& out) {
    const auto toPicture = [&](int left, int top, int right, int bottom) {
        return QRectF(origin.x() + left / scaleX, origin.y() + top / scaleY,
                      (right - left) / scaleX, (bottom - top) / scaleY);
    };
    std::optional<ReadLine> line;
    QString text;
    const auto finishWord = [&] {
        if (!line || line->words.empty()) return;
        TextRange& range = line->words.back().range;
        range.length = static_cast<int>(text.size()) - range.offset;
    };
    const auto finishLine = [&] {
        finishWord();
        if (line && !text.trimmed().isEmpty()) {
            line->line.text = text.toStdString();
            out.push_back(std::move(*line));
        }
        line.reset();
        text.clear();
    };
    it.Begin();
    if (it.Empty(tesseract::RIL_SYMBOL)) return;
    do {
        int left = 0, top = 0, right = 0, bottom = 0;
        if (it.IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
            finishLine();
            if (!it.BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom)) continue;
            line = ReadLine{
                .line = RecognizedLine{
                    .box = toPicture(left, top, right, bottom),
                    .confidence =
                        std::clamp(it.Confidence(tesseract::RIL_TEXTLINE) / 100.0, 0.0, 1.0),
                },
                .height = double(bottom - top)};
        } else if (it.IsAtBeginningOf(tesseract::RIL_WORD) && line) {
            finishWord();
            text += QLatin1Char(' ');
        }
        if (!line) continue;
        if (it.IsAtBeginningOf(tesseract::RIL_WORD)) {
            const bool boxed = it.BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom);
            line->words.push_back({.range = {.offset = static_cast<int>(text.size())},
                                   .left = boxed ? double(left) : 0,
                                   .right = boxed ? double(right) : 0,
                                   .confidence = it.Confidence(tesseract::RIL_WORD)});
        }
        const std::unique_ptr<char[]> utf8(it.GetUTF8Text(tesseract::RIL_SYMBOL));
        if (!utf8) continue;
        const QString symbol = QString::fromUtf8(utf8.get());
        if (symbol.isEmpty()) continue;
        const int offset = static_cast<int>(text.size());
        text += symbol;
        if (it.BoundingBox(tesseract::RIL_SYMBOL, &left, &top, &right, &bottom)) {
            line->letterHeights.push_back(bottom - top);
            line->line.characters.push_back({.offset = offset,
                                             .length = static_cast<int>(symbol.size()),
                                             .box = toPicture(left, top, right, bottom)});
        }
    } while (it.Next(tesseract::RIL_SYMBOL));
    finishLine();
}

// Shares out the text blocks (their areas as weights), largest first, each to the engine with
// the least work so far. Indexes into `blocks`, one list per engine.
std::vector<std::vector<std::size_t>> shareOut(const std::vector<QRect>& blocks, std::size_t engines) {
    std::vector<std::size_t> order(blocks.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    const auto area = [&](std::size_t i) {
        return static_cast<qint64>(blocks[i].width()) * blocks[i].height();
    };
    std::ranges::stable_sort(order, std::greater<>(), area);
    std::vector<std::vector<std::size_t>> shares(std::min(engines, blocks.size()));
    std::vector<qint64> load(shares.size(), 0);
    for (std::size_t block : order) {
        const auto least = std::ranges::min_element(load) - load.begin();
        shares[least].push_back(block);
        load[least] += area(block);
    }
    return shares;
}

}  // namespace

struct TesseractTextRecognizer::Engine {
    std::filesystem::path dataPath;
    std::string userLanguage;
    std::unique_ptr<tesseract::TessBaseAPI> api;  // loaded on first use, then kept
    bool loadFailed = false;                      // a missing model stays missing

    tesseract::TessBaseAPI* load() {
        if (api) return api.get();
        if (loadFailed) return nullptr;
        auto made = std::make_unique<tesseract::TessBaseAPI>();
        const std::string path = dataPath.string();
        const char* data = path.empty() ? nullptr : path.c_str();
        if (made->Init(data, "eng", tesseract::OEM_LSTM_ONLY) != 0) {
            foundation::log::notice("Text recognition: the English Tesseract model couldn't be "
                                    "loaded");
            loadFailed = true;
            return nullptr;
        }
        std::vector<std::string> installed;
        made->GetAvailableLanguagesAsVector(&installed);
        if (!userLanguage.empty() && userLanguage != "eng" &&
            std::ranges::count(installed, userLanguage) > 0) {
            const std::string both = "eng+" + userLanguage;
            if (made->Init(data, both.c_str(), tesseract::OEM_LSTM_ONLY) != 0 &&
                made->Init(data, "eng", tesseract::OEM_LSTM_ONLY) != 0) {
                loadFailed = true;
                return nullptr;
            }
        }
        // Interface captures hold scattered labels as well as paragraphs; automatic page
        // segmentation finds both, and the reading order is rebuilt from the boxes later.
        made->SetPageSegMode(tesseract::PSM_AUTO);
        api = std::move(made);
        return api.get();
    }
};

TesseractTextRecognizer::TesseractTextRecognizer(std::filesystem::path dataPath,
                                                 std::string userLanguage)
    : m_queue(std::make_unique<foundation::SerialQueue>("kestrelcapture.text-recognition")) {
    if (userLanguage.empty()) userLanguage = systemLanguage();
    const int engines = std::clamp(static_cast<int>(std::thread::hardware_concurrency()) / 2, 1,
                                   kMostEngines);
    for (int i = 0; i < engines; ++i) {
        m_engines.push_back(std::make_unique<Engine>(
            Engine{.dataPath = dataPath, .userLanguage = userLanguage}));
    }
}

TesseractTextRecognizer::~TesseractTextRecognizer() {
    m_queue.reset();  // runs what is queued, then joins, while the engine still exists
}

TextRecognizer::Result TesseractTextRecognizer::recognize(
    const QImage& image, const QRect& region, const foundation::CancellationToken& cancellation) {
    Result result;
    m_queue->sync([&] { result = run(image, region, cancellation); });
    return result;
}

void TesseractTextRecognizer::recognizeAsync(QImage image, QRect region, QObject* context,
                                             Completion done) {
    foundation::runOffMain(
        {.queue = *m_queue, .poster = mainThreadPoster(), .receiver = lifetimeOf(context)},
        [this, image = std::move(image), region] {
            return run(image, region, foundation::CancellationToken());
        },
        std::move(done));
}

TextRecognizer::Result TesseractTextRecognizer::run(
    const QImage& image, const QRect& region, const foundation::CancellationToken& cancellation) {
    if (cancellation.isCancelled()) return std::unexpected(TextRecognitionError::Cancelled);
    if (image.isNull()) return std::unexpected(TextRecognitionError::InvalidImage);
    const QRect area = region.isNull() ? image.rect() : region.intersected(image.rect());
    if (area.isEmpty()) return std::unexpected(TextRecognitionError::InvalidImage);

    // Both images must live until every engine is cleared: they read the pixels in place.
    const QImage grey = greyCopy(image, area);
    QImage enlarged;
    RecognizedText text;
    const double scale = enlargement(medianLineHeight(grey));
    if (scale > 1 && canEnlarge(grey, scale)) {
        enlarged = grey.scaled(qRound(scale * grey.width()), qRound(scale * grey.height()),
                               Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The factor actually applied, so the boxes map back exactly.
        text.upscale = static_cast<double>(enlarged.width()) / grey.width();
    }
    const QImage& page = enlarged.isNull() ? grey : enlarged;
    const int dpi = enlarged.isNull() ? kScreenDpi : qRound(kScreenDpi * text.upscale);
    // Each side was rounded to whole pixels on its own.
    const double scaleX = double(page.width()) / grey.width();
    const double scaleY = double(page.height()) / grey.height();

    const auto setPage = [&](tesseract::TessBaseAPI& api) {
        api.SetImage(page.constBits(), page.width(), page.height(), 1,
                     static_cast<int>(page.bytesPerLine()));
        api.SetSourceResolution(dpi);
    };
    // Engines read only on the thread that calls this: the engine's own OpenMP teams would only
    // crowd the cores the other engines use and spin on each other (the setting is per thread).
    omp_set_max_active_levels(0);
    tesseract::TessBaseAPI* lead = m_engines.front()->load();
    if (!lead) return std::unexpected(TextRecognitionError::EngineUnavailable);
    setPage(*lead);

    // A large page is cut into the engine's own text blocks (columns, paragraphs, labels), found
    // once by the first engine, and the blocks are shared out among the engines, which read them
    // at once. A small one isn't worth waking more engines for.
    std::vector<QRect> blocks;
    // Blocks that are listings, read as one block of lines each (the others as pages).
    std::vector<bool> listingBlocks;
    if (m_engines.size() > 1 && static_cast<qint64>(page.width()) * page.height() >= kSplitPixels) {
        std::vector<QRectF> layoutLines;
        if (std::unique_ptr<tesseract::PageIterator> layout{lead->AnalyseLayout()}) {
            layout->Begin();
            do {
                int left = 0, top = 0, right = 0, bottom = 0;
                if (!PTIsTextType(layout->BlockType())) continue;
                if (layout->IsAtBeginningOf(tesseract::RIL_BLOCK) &&
                    layout->BoundingBox(tesseract::RIL_BLOCK, &left, &top, &right, &bottom)) {
                    blocks.push_back(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
                }
                if (layout->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom)) {
                    layoutLines.push_back(QRectF(left, top, right - left, bottom - top));
                }
            } while (layout->Next(tesseract::RIL_TEXTLINE));
        }
        // A listing's fields, which the layout takes for columns, are one block of its own.
        const std::vector<QRect> listings = findListings(layoutLines);
        std::erase_if(blocks, [&](const QRect& block) {
            return std::ranges::any_of(listings, [&](const QRect& listing) {
                return listing.contains(block.center());
            });
        });
        listingBlocks.assign(blocks.size(), false);
        for (const QRect& listing : listings) {
            blocks.push_back(listing);
            listingBlocks.push_back(true);
        }
        // The boxes hug the ink: a little room keeps the engine's edge filters off it.
        constexpr int kRoom = 4;
        for (QRect& block : blocks) {
            block = block.adjusted(-kRoom, -kRoom, kRoom, kRoom).intersected(page.rect());
        }
    }

    // Each block's lines, kept apart so they join in the engine's own block order whatever
    // engine read them (each slot written by one thread only).
    std::vector<std::vector<ReadLine>> blockLines(std::max<std::size_t>(blocks.size(), 1));
    // Reads the page's rectangle set in `api` into `into`.
    const auto readInto = [&](tesseract::TessBaseAPI& api, std::vector<ReadLine>& into)
        -> std::optional<TextRecognitionError> {
        tesseract::ETEXT_DESC monitor;
        monitor.cancel = &isCancelled;
        monitor.cancel_this = const_cast<foundation::CancellationToken*>(&cancellation);
        const bool failed = api.Recognize(&monitor) != 0;
        if (cancellation.isCancelled()) return TextRecognitionError::Cancelled;
        if (failed) return TextRecognitionError::RecognitionFailed;
        // Boxes are in the page's pixels, wherever the rectangle lies.
        if (std::unique_ptr<tesseract::ResultIterator> it{api.GetIterator()}) {
            appendLines(*it, area.topLeft(), scaleX, scaleY, into);
        }
        return std::nullopt;
    };
    // Reads the page, or the given blocks of it, with `api`.
    const auto read = [&](tesseract::TessBaseAPI& api, const std::vector<std::size_t>& share)
        -> std::optional<TextRecognitionError> {
        const auto readOnce = [&](std::vector<ReadLine>& into) { return readInto(api, into); };
        std::optional<TextRecognitionError> error;
        if (share.empty()) error = readOnce(blockLines.front());
        for (std::size_t block : share) {
            const QRect& box = blocks[block];
            api.SetPageSegMode(listingBlocks[block] ? tesseract::PSM_SINGLE_BLOCK
                                                    : tesseract::PSM_AUTO);
            api.SetRectangle(box.x(), box.y(), box.width(), box.height());
            if ((error = readOnce(blockLines[block]))) break;
        }
        api.SetPageSegMode(tesseract::PSM_AUTO);
        api.Clear();  // frees the page; the model stays loaded
        return error;
    };

    std::vector<std::optional<TextRecognitionError>> errors;
    if (blocks.size() < 2 && std::ranges::none_of(listingBlocks, std::identity())) {
        errors.push_back(read(*lead, {}));
    } else {
        const auto shares = shareOut(blocks, m_engines.size());
        // The first share is read here, the others beside it, each by an engine of its own.
        std::vector<std::future<std::optional<TextRecognitionError>>> others;
        for (std::size_t i = 1; i < shares.size(); ++i) {
            others.push_back(std::async(std::launch::async,
                                        [&, i]() -> std::optional<TextRecognitionError> {
                omp_set_max_active_levels(0);
                tesseract::TessBaseAPI* api = m_engines[i]->load();
                if (!api) return TextRecognitionError::EngineUnavailable;
                setPage(*api);
                return read(*api, shares[i]);
            }));
        }
        errors.push_back(read(*lead, shares.front()));
        for (auto& other : others) errors.push_back(other.get());
    }
    for (const auto& error : errors) {
        if (error) return std::unexpected(*error);
    }
    // Reads each of `parts` (in the region's pixels) on its own as one block of lines.
    const auto readAsBlocks = [&](const std::vector<QRect>& parts,
                                  std::vector<ReadLine>& into) -> std::optional<TextRecognitionError> {
        constexpr int kRoom = 4;  // page pixels around the part, as around a block
        setPage(*lead);
        lead->SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
        std::optional<TextRecognitionError> error;
        for (const QRect& part : parts) {
            const QRect onPage = QRect(QPoint(qFloor(part.left() * scaleX) - kRoom,
                                              qFloor(part.top() * scaleY) - kRoom),
                                       QPoint(qCeil((part.right() + 1) * scaleX) + kRoom,
                                              qCeil((part.bottom() + 1) * scaleY) + kRoom))
                                     .intersected(page.rect());
            lead->SetRectangle(onPage.x(), onPage.y(), onPage.width(), onPage.height());
            if ((error = readInto(*lead, into))) break;
        }
        lead->SetPageSegMode(tesseract::PSM_AUTO);
        lead->Clear();
        return error;
    };
    // The boxes of the lines read so far, in the region's pixels; those of listings' rows
    // only when asked for.
    const auto linesRead = [&](bool withListings) {
        std::vector<QRectF> boxes;
        for (const std::vector<ReadLine>& lines : blockLines) {
            for (const ReadLine& line : lines) {
                if (withListings || !line.inListing) {
                    boxes.push_back(line.line.box.translated(-area.topLeft()));
                }
            }
        }
        return boxes;
    };
    // The rows of a listing read as one are lines whole, their fields apart.
    const auto takeRows = [](std::vector<ReadLine> rows) {
        for (ReadLine& row : rows) {
            row.inListing = true;
            markFieldGaps(row);
        }
        return rows;
    };
    for (std::size_t block = 0; block < listingBlocks.size(); ++block) {
        if (listingBlocks[block]) blockLines[block] = takeRows(std::move(blockLines[block]));
    }
    // A listing the layout pass read column by column (on a page too small to be cut into
    // blocks beforehand) is read again as one block of lines, row by row, in place of what was
    // read of it.
    if (const std::vector<QRect> listings = findListings(linesRead(false)); !listings.empty()) {
        std::vector<ReadLine> rows;
        if (const auto error = readAsBlocks(listings, rows)) return std::unexpected(*error);
        const auto inListing = [&](const QRectF& box) {
            const QPointF centre = box.translated(-area.topLeft()).center();
            return std::ranges::any_of(listings, [&](const QRect& listing) {
                return QRectF(listing).contains(centre);
            });
        };
        for (std::vector<ReadLine>& lines : blockLines) {
            std::erase_if(lines, [&](const ReadLine& line) { return inListing(line.line.box); });
        }
        blockLines.push_back(takeRows(std::move(rows)));
    }
    // Ink the reads left out is read again, each part on its own as one block of lines.
    const std::vector<QRectF> readLines = linesRead(true);
    if (const std::vector<QRect> unread = unreadInk(grey, readLines); !unread.empty()) {
        std::vector<ReadLine> more;
        if (const auto error = readAsBlocks(unread, more)) return std::unexpected(*error);
        // A part beside a line read before may hold some of its letters again: a line that
        // shares most of itself with one read before, or holds most of it, is left out.
        std::erase_if(more, [&](const ReadLine& line) {
            const QRectF box = line.line.box.translated(-area.topLeft());
            return std::ranges::any_of(readLines, [&](const QRectF& earlier) {
                const QRectF both = box.intersected(earlier);
                const double smaller = std::min(box.width() * box.height(),
                                                earlier.width() * earlier.height());
                return 2 * both.width() * both.height() > smaller;
            });
        });
        blockLines.push_back(std::move(more));
    }
    // Lines in a column of lines are text to their ends.
    const std::vector<bool> inColumns = linesInColumns(linesRead(true));
    std::size_t index = 0;
    for (std::vector<ReadLine>& lines : blockLines) {
        for (ReadLine& read : lines) {
            read.inColumn = inColumns[index++];
            tightenCharacters(read.line.characters, grey, area.topLeft());
            read.line.guesses = guessedWords(read);
            text.lines.push_back(std::move(read.line));
        }
    }
    markCutLines(text.lines, area);
    return text;
}

}  // namespace platform
