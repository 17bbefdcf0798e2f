#include "studio/export/AnimatedImageError.h"

#include <cstring>

namespace studio {

std::string describe(const AnimatedImageError& error) {
    switch (error.kind) {
    case AnimatedImageError::Kind::couldNotOpen:
        return "The animated image file couldn't be created.";
    case AnimatedImageError::Kind::couldNotEncode:
        return "A frame of the animated image couldn't be encoded.";
    case AnimatedImageError::Kind::fileError:
        return std::string("The animated image couldn't be written: ") + std::strerror(error.code) + ".";
    }
    return {};
}

}  // namespace studio
