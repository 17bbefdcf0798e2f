#include "capture/TextRecognition.h"

#include <system_error>
#include <utility>
#include <vector>

#include <QImage>
#include <QImageReader>
#include <QString>

#include "capture/TextReadingOrder.h"
#include "foundation/BackgroundTask.h"
#include "foundation/Log.h"
#include "foundation/SerialQueue.h"
#include "platform/QtMainThreadPoster.h"
#include "platform/TextRecognizer.h"

namespace capture {

bool isBlankText(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size())).trimmed().isEmpty();
}


namespace fs = std::filesystem;

TextRecognition::TextRecognition(platform::TextRecognizer& recognizer)
    : m_recognizer(recognizer),
      m_queue(std::make_unique<foundation::SerialQueue>("kestrelcapture.text-capture")) {}

TextRecognition::~TextRecognition() = default;

std::string TextRecognition::recognizeTextNow(const fs::path& imageFile) const {
    // Only the first picture of the file is read, at its full pixel size.
    QImageReader reader(QString::fromStdString(imageFile.string()));
    const QImage image = reader.read();
    if (image.isNull()) return "";

    const platform::TextRecognizer::Result recognized = m_recognizer.recognize(image);
    if (!recognized) {
        foundation::log::notice(std::string("Text recognition failed: ") +
                                std::string(platform::describe(recognized.error())));
        return "";
    }
    std::vector<TextReadingOrder::Fragment> fragments;
    fragments.reserve(recognized->lines.size());
    for (const platform::RecognizedLine& line : recognized->lines) {
        // What the engine only guessed at (a window's buttons read as letters) isn't text.
        if (const auto read = platform::withoutGuesses(line)) {
            fragments.push_back({read->text, read->box});
        }
    }
    return TextReadingOrder::text(fragments);
}

std::expected<std::string, TextRecognition::CaptureError> TextRecognition::recognizeShotNow(
    const ScreenshotCapturer::Shot& shot) const {
    const auto file = ScreenshotCapturer::temporaryPNGURL();
    if (!file) return std::unexpected(file.error());
    const auto removeFile = [&] {
        std::error_code ignored;
        fs::remove(*file, ignored);
    };
    if (const auto written = ScreenshotCapturer::writePNG(shot.image, *file, shot.scale);
        !written) {
        removeFile();
        return std::unexpected(written.error());
    }
    std::string text = recognizeTextNow(*file);
    removeFile();
    return text;
}

void TextRecognition::recognizeText(fs::path imageFile, QObject* context,
                                    std::function<void(std::string)> completion) {
    foundation::runOffMain(
        {.queue = *m_queue, .poster = platform::mainThreadPoster(),
         .receiver = platform::lifetimeOf(context)},
        [this, imageFile = std::move(imageFile)] { return recognizeTextNow(imageFile); },
        std::move(completion));
}

void TextRecognition::recognizeShot(
    ScreenshotCapturer::Shot shot, QObject* context,
    std::function<void(std::expected<std::string, CaptureError>)> done) {
    foundation::runOffMain(
        {.queue = *m_queue, .poster = platform::mainThreadPoster(),
         .receiver = platform::lifetimeOf(context)},
        [this, shot = std::move(shot)] { return recognizeShotNow(shot); }, std::move(done));
}

}  // namespace capture
