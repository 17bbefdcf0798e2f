#pragma once

#include <ostream>

#include "platform/MovieReader.h"

namespace platform {

// GoogleTest prints a movie error by its description.
inline void PrintTo(MovieError error, std::ostream* out) { *out << describe(error); }

}  // namespace platform
