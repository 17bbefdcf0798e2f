#pragma once

#include <cstdint>
#include <filesystem>

namespace platform {

// Where the last whole top-level box of an ISO media file (MP4, MOV) ends, in bytes from the
// start. A recorder that was stopped mid-write leaves a fragmented movie whose last box is
// cut off; when that box is a fragment header, FFmpeg refuses the whole file, while every
// fragment before it is sound. 0 when the file can't be read or doesn't start like an ISO
// media file; the file's size when every box is whole.
[[nodiscard]] std::int64_t endOfWholeBoxes(const std::filesystem::path& file);

}  // namespace platform
