#include "platform/TextRecognizer.h"

#include "foundation/BackgroundTask.h"

namespace platform {

std::string_view describe(TextRecognitionError error) {
    switch (error) {
    case TextRecognitionError::EngineUnavailable:
        return "The text recognition engine couldn’t be loaded.";
    case TextRecognitionError::InvalidImage:
        return "There is no picture to read text from.";
    case TextRecognitionError::Cancelled:
        return "The text recognition was cancelled.";
    case TextRecognitionError::RecognitionFailed:
        break;
    }
    return "The text in the picture couldn’t be read.";
}

std::optional<QRectF> boxOfRange(const RecognizedLine& line, int offset, int length) {
    std::optional<QRectF> box;
    for (const RecognizedCharacter& character : line.characters) {
        if (character.offset + character.length <= offset) continue;
        if (character.offset >= offset + length) break;
        box = box ? box->united(character.box) : character.box;
    }
    return box;
}

TextRecognizer::Result TextRecognizer::recognize(const QImage& image, const QRect& region) {
    return recognize(image, region, foundation::CancellationToken());
}

}  // namespace platform
