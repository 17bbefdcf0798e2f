#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <memory>
#include <vector>

#include "platform/MovieReader.h"
#include "platform/linux/FfmpegHandles.h"
#include "platform/linux/Mp4Boxes.h"

struct AVStream;

namespace platform {

// An open movie file: FFmpeg's demuxer with its stream info read, and what the tracks say
// about the movie (size as shown, rotation, duration). Allows only the file protocol, so a
// crafted file (a playlist named .mov, say) can't send the reader out to the network. A
// fragmented movie cut off inside a box, as an interrupted recording leaves it, is read up
// to its last whole box.
class FfmpegContainer {
public:
    // NotFound for a missing file; Unreadable for one FFmpeg can't open as a movie. With
    // `onlyStream`, the other streams are passed over from the start: the look at the streams
    // after the header neither reads nor decodes their packets (a sound reader of a screen
    // recording holds no pictures), and reading goes on with that stream alone.
    [[nodiscard]] static std::expected<FfmpegContainer, MovieError> open(
        const std::filesystem::path& file, std::optional<int> onlyStream = std::nullopt);
    // The same with `onlyStreams` read and the rest passed over (all read when empty). In an
    // MP4 or MOV file FFmpeg then keeps no index of the other tracks' fragments either.
    [[nodiscard]] static std::expected<FfmpegContainer, MovieError> open(const std::filesystem::path& file,
                                                                         const std::vector<int>& onlyStreams);
    // For the pictures alone: the first video track read, the others passed over.
    [[nodiscard]] static std::expected<FfmpegContainer, MovieError> openForPictures(const std::filesystem::path& file);

    FfmpegContainer(FfmpegContainer&&) noexcept;
    FfmpegContainer& operator=(FfmpegContainer&&) noexcept;
    ~FfmpegContainer();

    // The demuxer; lives as long as this.
    [[nodiscard]] AVFormatContext* format() const { return m_context.get(); }
    // The first video track's index, or -1 without one. Cover art in an .m4a shows up as a
    // one-picture video stream; it isn't the movie's video.
    [[nodiscard]] int videoTrackIndex() const;
    // What the tracks hold. Unreadable when there is neither video nor audio.
    [[nodiscard]] std::expected<MovieInfo, MovieError> info() const;

private:
    class CutOffFile;
    FfmpegContainer();
    static std::expected<FfmpegContainer, MovieError> open(const std::filesystem::path& file,
                                                           const std::vector<int>& onlyStreams,
                                                           const std::vector<Mp4Track>& tracks);

    // The custom I/O the demuxer reads through when the file was cut off; declared before
    // the demuxer, so the demuxer is closed before its I/O goes.
    std::unique_ptr<CutOffFile> m_io;
    FormatContext m_context;
};

// Clockwise quarter turns (0 to 3) that show the track's stored pictures upright, from its
// display matrix.
[[nodiscard]] int uprightQuarterTurns(const AVStream& video);

}  // namespace platform
