#include "platform/AudioTranscoder.h"

namespace platform {

std::string_view describe(AudioTranscodeError error) {
    switch (error) {
    case AudioTranscodeError::Unreadable: return "The file's sound could not be read.";
    case AudioTranscodeError::CannotCreate: return "The converted sound file could not be created.";
    case AudioTranscodeError::EncoderUnavailable: return "This system has no AAC sound encoder.";
    case AudioTranscodeError::WriteFailed: return "The converted sound could not be written.";
    case AudioTranscodeError::DiskFull: return "The disk is full.";
    case AudioTranscodeError::Cancelled: return "The conversion was cancelled.";
    }
    return "The sound could not be converted.";
}

}  // namespace platform
