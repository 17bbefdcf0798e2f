// What the fuzz targets share: the input as text, and one scratch folder for the whole run with
// every location of the program pointed inside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "support/ScratchLocations.h"

namespace fuzz_support {

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Made on first use, removed when the process ends normally.
inline const foundation::testsupport::ScratchLocations& scratch() {
    static const foundation::testsupport::ScratchLocations locations;
    return locations;
}

}  // namespace fuzz_support
