#include "platform/ImageCodec.h"

namespace platform {

std::string_view describe(ImageCodecError error) {
    switch (error) {
    case ImageCodecError::Unreadable:
        return "The picture couldn’t be read.";
    case ImageCodecError::EncoderUnavailable:
        return "Pictures can’t be saved in this format on this system.";
    case ImageCodecError::WriteFailed:
        break;
    }
    return "The picture couldn’t be saved.";
}

}  // namespace platform
