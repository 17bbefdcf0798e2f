#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "capture/StillCapturer.h"

class QObject;

namespace foundation {
class SerialQueue;
}

namespace platform {
class TextRecognizer;
}

namespace capture {

// Whether recognised `text` (UTF-8) holds nothing once white space and line breaks, of any
// script (no-break spaces, line and paragraph separators), are taken off both ends: no text to
// copy. Only a test; what is copied keeps them.
[[nodiscard]] bool isBlankText(std::string_view text);

// Reads the text of a captured picture: decodes the file's first picture, has the text
// recognizer read every line with its box in pixels, and joins the lines in reading order
// (TextReadingOrder). Never fails: a file that isn't a picture, a picture without text or a
// recognizer that gives up all read as "". Decoding and recognition run on a queue of its own,
// off the main thread.
class TextRecognition {
public:
    using CaptureError = ScreenshotCapturer::CaptureError;

    // `recognizer` must outlive this object.
    explicit TextRecognition(platform::TextRecognizer& recognizer);
    ~TextRecognition();
    TextRecognition(const TextRecognition&) = delete;
    TextRecognition& operator=(const TextRecognition&) = delete;

    // Returns at once; `completion` runs once on the main thread with the text ("" for none),
    // unless `context` was destroyed first. The file is neither changed nor removed. Call from
    // the main thread.
    void recognizeText(std::filesystem::path imageFile, QObject* context,
                       std::function<void(std::string)> completion);
    // The same, waiting on the calling thread. Worker threads and tests.
    [[nodiscard]] std::string recognizeTextNow(const std::filesystem::path& imageFile) const;

    // Text capture's file step: writes the shot to a fresh PNG in the private temporary folder,
    // reads the text from that file and removes the file again, on every path, so a capture
    // that fails half-way leaves nothing behind. Fails only when the file can't be made or
    // written (couldNotWrite); no text is "". Returns at once; `done` runs on the main thread
    // unless `context` was destroyed first (the file is removed either way).
    void recognizeShot(ScreenshotCapturer::Shot shot, QObject* context,
                       std::function<void(std::expected<std::string, CaptureError>)> done);
    // The same, waiting on the calling thread. Worker threads and tests.
    [[nodiscard]] std::expected<std::string, CaptureError> recognizeShotNow(
        const ScreenshotCapturer::Shot& shot) const;

private:
    platform::TextRecognizer& m_recognizer;
    // Destroyed first: its thread finishes the queued jobs while the rest still exists.
    std::unique_ptr<foundation::SerialQueue> m_queue;
};

}  // namespace capture
