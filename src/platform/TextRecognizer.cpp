#include "platform/TextRecognizer.h"

namespace platform {

std::string_view describe(TextRecognitionError error) {
    switch (error) {
    case TextRecognitionError::EngineUnavailable:
        return "The text recognition engine couldn’t be loaded.";
    case TextRecognitionError::InvalidImage:
        return "There is no picture to read text from.";
    case TextRecognitionError::RecognitionFailed:
        break;
    }
    return "The text in the picture couldn’t be read.";
}

}  // namespace platform
