#include "platform/AudioOutput.h"

namespace platform {

std::string_view describe(AudioOutputError error)
{
    switch (error) {
    case AudioOutputError::ServerUnavailable:
        return "The sound server isn’t available.";
    case AudioOutputError::Failed:
        return "The sound couldn’t be played.";
    }
    return "The sound couldn’t be played.";
}

}  // namespace platform
