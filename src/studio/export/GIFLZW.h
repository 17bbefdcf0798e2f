#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace studio {

// Compresses one frame's colour indices (rows one after another) with the variable-length LZW
// of GIF files and appends the code stream to `out` as data sub-blocks of up to 255 bytes.
// `minimumCodeSize` is 2…8. Neither the code-size byte nor the closing empty sub-block is
// written: the frame writer adds both. Keeps no state between calls, so frames may be
// compressed on several threads at once.
void lzwEncode(std::span<const std::uint8_t> indices, int minimumCodeSize,
               std::vector<std::uint8_t>& out);

}  // namespace studio
