#pragma once

#include <cstdint>

namespace annotation {

// Per channel a + (b − a)·t, t in 0…256, on premultiplied ARGB: two channels per multiply.
inline std::uint32_t mixPremultipliedPixels(std::uint32_t a, std::uint32_t b, std::uint32_t t256) {
    const std::uint32_t inv = 256 - t256;
    const std::uint32_t rb =
        (((a & 0x00FF00FFu) * inv + (b & 0x00FF00FFu) * t256) >> 8) & 0x00FF00FFu;
    const std::uint32_t ag =
        ((((a >> 8) & 0x00FF00FFu) * inv + ((b >> 8) & 0x00FF00FFu) * t256) >> 8) & 0x00FF00FFu;
    return rb | (ag << 8);
}

}  // namespace annotation
