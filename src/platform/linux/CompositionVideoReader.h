#pragma once

#include <atomic>
#include <future>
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
    ~CompositionVideoReader() override;

    [[nodiscard]] bool hasVideo() const override { return !m_edits.empty(); }
    // Starts at the picture on screen at `seconds`.
    void seek(double seconds);
    // The next picture with its output time; none at the end.
    [[nodiscard]] std::optional<MovieFrame> next() override;
    // Passes over the pictures before `seconds` of output within the current edit without
    // converting them, for a player that fell behind: next() then gives the one on screen then.
    void skipTo(double seconds);

private:
    // The next edit's decoder, opened and read to its first picture on a thread of its own
    // while this edit plays, so a cut that jumps in the source shows its picture on time.
    struct Prepared {
        std::unique_ptr<FfmpegFrameDecoder> decoder;
        std::optional<MovieFrame> first;
    };
    bool openEditAt(std::size_t index, double outputSeconds);
    std::unique_ptr<FfmpegFrameDecoder> openDecoder(double sourceSeconds, MovieReader::CancelCheck isCancelled) const;
    void prepareNextEdit(double outputSeconds);
    void dropPrepared();

    std::filesystem::path m_file;
    std::vector<MovieCompositionEdit> m_edits;
    int m_threads;
    FramePixelLayout m_layout;
    std::size_t m_edit = 0;
    std::unique_ptr<FfmpegFrameDecoder> m_decoder;
    // The picture that ended the edit before, when the decoder reads on into this one.
    std::optional<MovieFrame> m_carried;
    bool m_readingOn = false;
    std::future<Prepared> m_prepared;  // for edit m_edit + 1
    std::shared_ptr<std::atomic<bool>> m_preparedCancelled;
};

}  // namespace platform
