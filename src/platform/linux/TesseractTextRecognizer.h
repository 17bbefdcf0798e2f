#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/TextRecognizer.h"

namespace foundation {
class SerialQueue;
}

namespace platform {

// Text recognition with Tesseract 5: the English model on the LSTM engine, together with the
// model of the user's language when one is installed (the engine detects no language itself),
// loaded on first use and kept for the life of the recognizer. Recognition runs on the
// recognizer's own serial queue, so calls wait their turn; a large region is cut into bands at
// rows without ink and the bands are read at once, each by an engine of its own (up to
// kMostEngines, at most one for every two cores).
//
// Interface text is small (11 to 16 px lines) and the engine reads it far better enlarged, so
// a region whose lines measure under kSmallLineHeight is enlarged before it is read until they
// measure about that, but never more than 2× (the engine's page analysis grows with the area);
// the boxes are mapped back to the picture's pixels.
class TesseractTextRecognizer final : public TextRecognizer {
public:
    // Pixels: the lower median line height (measured on the region's ink, from the top of the
    // tallest letter to the bottom of the lowest) below which a region is enlarged.
    static constexpr double kSmallLineHeight = 24;
    static constexpr int kMostEngines = 4;

    // `dataPath`: the folder holding "eng.traineddata"; empty for Tesseract's own choice
    // (TESSDATA_PREFIX, else the system folder). `userLanguage`: the ISO 639-2 code of the
    // user's language ("deu"); empty: the system locale's. Loads nothing yet.
    explicit TesseractTextRecognizer(std::filesystem::path dataPath = {},
                                     std::string userLanguage = {});
    ~TesseractTextRecognizer() override;
    TesseractTextRecognizer(const TesseractTextRecognizer&) = delete;
    TesseractTextRecognizer& operator=(const TesseractTextRecognizer&) = delete;

    using TextRecognizer::recognize;
    [[nodiscard]] Result recognize(const QImage& image, const QRect& region,
                                   const foundation::CancellationToken& cancellation) override;
    void recognizeAsync(QImage image, QRect region, QObject* context, Completion done) override;

private:
    struct Engine;

    // On m_queue only.
    Result run(const QImage& image, const QRect& region,
               const foundation::CancellationToken& cancellation);

    // Used from m_queue's job only (engine i by the thread reading band i).
    std::vector<std::unique_ptr<Engine>> m_engines;
    // Declared last so it is destroyed first: its thread finishes the queued jobs, which use
    // the engine, before the engine goes.
    std::unique_ptr<foundation::SerialQueue> m_queue;
};

}  // namespace platform
