#include "platform/InputSynth.h"

namespace platform {

std::string_view describe(InputSynthError error) {
    switch (error) {
        case InputSynthError::unavailable:
            return "Synthetic input isn't available on this display.";
        case InputSynthError::rejected:
            return "The display refused the synthetic input.";
    }
    return "Synthetic input failed.";
}

}  // namespace platform
