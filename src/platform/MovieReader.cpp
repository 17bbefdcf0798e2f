#include "platform/MovieReader.h"

namespace platform {

std::string_view describe(MovieError error)
{
    switch (error) {
    case MovieError::NotFound:
        return "The movie couldn’t be found.";
    case MovieError::Unreadable:
        return "The movie couldn’t be read.";
    case MovieError::NoVideoTrack:
        return "The movie has no video.";
    case MovieError::Cancelled:
        return "Reading the movie was cancelled.";
    }
    return "The movie couldn’t be read.";
}

}  // namespace platform
