#include "platform/PngEncoder.h"

namespace platform {

std::string_view describe(PngError error) {
    switch (error) {
    case PngError::NullImage:
        return "There is no picture to save.";
    case PngError::InvalidOptions:
        return "The picture couldn’t be encoded with these PNG settings.";
    case PngError::EncodeFailed:
        break;
    }
    return "The picture couldn’t be encoded as PNG.";
}

}  // namespace platform
