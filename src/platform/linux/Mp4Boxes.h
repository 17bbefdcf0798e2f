#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace platform {

// Where the last whole top-level box of an ISO media file (MP4, MOV) ends, in bytes from the
// start. A recorder that was stopped mid-write leaves a fragmented movie whose last box is
// cut off; when that box is a fragment header, FFmpeg refuses the whole file, while every
// fragment before it is sound. 0 when the file can't be read or doesn't start like an ISO
// media file; the file's size when every box is whole.
[[nodiscard]] std::int64_t endOfWholeBoxes(const std::filesystem::path& file);

// A track of an ISO media file's movie box: its ID, where the ID lies in the file (in the track
// header), and its handler ("vide", "soun", ...).
struct Mp4Track {
    std::uint32_t id = 0;
    std::int64_t idOffset = 0;
    std::array<char, 4> handler{};
};

// The tracks of the file's movie box, in the box's order; none when it has no movie box that
// reads whole (or only a compressed one).
[[nodiscard]] std::vector<Mp4Track> movieTracks(const std::filesystem::path& file);

}  // namespace platform
