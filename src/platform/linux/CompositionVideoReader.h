#pragma once

#include <memory>
#include <optional>

#include "platform/CompositionReading.h"
#include "platform/MoviePlayer.h"
#include "platform/linux/FfmpegFrameDecoder.h"

namespace platform {

// The pictures of a player item in output time, upright: the composition's video track read
// edit by edit (each edit from its own start in the source, its frame times scaled to the
// output), or a file's first video track. Blocks while it decodes: one thread at a time.
class CompositionVideoReader final : public CompositionPictureReader {
public:
    explicit CompositionVideoReader(const PlayerItem& item, int decoderThreads = 0,
                                    FramePixelLayout layout = FramePixelLayout::rgba);

    [[nodiscard]] bool hasVideo() const override { return !m_edits.empty(); }
    // Starts at the picture on screen at `seconds`.
    void seek(double seconds);
    // The next picture with its output time; none at the end.
    [[nodiscard]] std::optional<MovieFrame> next() override;

private:
    bool openEditAt(std::size_t index, double outputSeconds);

    std::filesystem::path m_file;
    std::vector<MovieCompositionEdit> m_edits;
    int m_threads;
    FramePixelLayout m_layout;
    std::size_t m_edit = 0;
    std::unique_ptr<FfmpegFrameDecoder> m_decoder;
    // The picture that ended the edit before, when the decoder reads on into this one.
    std::optional<MovieFrame> m_carried;
    bool m_readingOn = false;
};

}  // namespace platform
