#pragma once

#include <string>

namespace studio {

// Why a GIF or animated PNG writer failed.
struct AnimatedImageError {
    enum class Kind {
        // The size is out of range, or the file can't be created or opened for writing.
        couldNotOpen,
        // A frame couldn't be made into an image, or an animated PNG got no frame at all.
        couldNotEncode,
        // Writing, seeking in or closing the file failed; `code` is the errno.
        fileError,
    };
    Kind kind = Kind::couldNotOpen;
    int code = 0;

    friend bool operator==(const AnimatedImageError&, const AnimatedImageError&) = default;
};

// A sentence for the user.
std::string describe(const AnimatedImageError& error);

}  // namespace studio
