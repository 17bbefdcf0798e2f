#include "platform/MovieWriter.h"

namespace platform {

std::string_view describe(MovieWriteError error)
{
    switch (error) {
    case MovieWriteError::CannotCreate:
        return "The movie file couldn’t be created.";
    case MovieWriteError::EncoderUnavailable:
        return "This computer can’t encode the movie.";
    case MovieWriteError::WriteFailed:
        return "The movie couldn’t be written.";
    case MovieWriteError::DiskFull:
        return "The disk is full, so the movie couldn’t be written.";
    }
    return describe(MovieWriteError::WriteFailed);
}

}  // namespace platform
