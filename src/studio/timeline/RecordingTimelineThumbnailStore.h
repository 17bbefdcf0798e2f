#pragma once

#include <compare>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <QImage>

#include "foundation/BackgroundTask.h"
#include "foundation/Clock.h"
#include "platform/MovieReader.h"

namespace studio {

// Small frames of the screen movie for the clip timeline's filmstrip, at a level of detail
// that follows the zoom. Level 0 cuts the recording into 32 slots, each further level halves
// them; a frame is taken at its slot's centre. Level 0 is made at once and never evicted;
// finer frames are made on demand, newest request first, in batches of 8 on a worker, and
// the oldest are evicted past 360. Main thread only, but for the image maker.
class RecordingTimelineThumbnailStore {
public:
    struct Key {
        int level = 0;
        int index = 0;
        auto operator<=>(const Key&) const = default;
    };
    struct Request {
        Key key;
        double sourceTime = 0;
        double tolerance = 0;
    };
    struct Sample {
        Key key;
        QImage image;
    };
    struct TileLayout {
        int level = 0;
        double spacing = 0;
        bool operator==(const TileLayout&) const = default;
    };

    static constexpr int levelZeroSlots = 32;
    static constexpr int batchSize = 8;
    static constexpr std::size_t queueLimit = 240;
    static constexpr std::size_t cacheLimit = 360;
    static constexpr double finestInterval = 0.1;
    static constexpr int maxWidth = 320;
    static constexpr int maxHeight = 200;

    // Makes the frames of one batch; runs on a worker and must only use what it holds. An
    // empty result when the token is cancelled; a frame that can't be made is left out.
    using ImageMaker = std::function<std::vector<Sample>(
        const std::filesystem::path& movie, std::vector<Request> requests,
        const foundation::CancellationToken& token)>;
    // Frames from a movie reader within each request's tolerance, at most 320 × 200,
    // requests served in time order so the decoder mostly moves forward.
    [[nodiscard]] static ImageMaker movieImageMaker(const platform::MovieReader& reader);

    RecordingTimelineThumbnailStore(ImageMaker maker, foundation::MainThreadPoster& poster,
                                    foundation::Scheduler& scheduler);
    ~RecordingTimelineThumbnailStore();

    // Called after new frames were stored or a held level was released.
    std::function<void()> onChange;

    // Forgets the old movie and queues the 32 level-0 frames of this one.
    void configure(const std::filesystem::path& url, double duration);
    // Stops and forgets everything, onChange included.
    void reset();
    // Cancels the batch and the hold.
    void cancelWork();

    [[nodiscard]] TileLayout tileLayout(double secondsPerTile);
    [[nodiscard]] int level(double secondsPerTile) const;
    [[nodiscard]] int index(int level, double time) const;
    [[nodiscard]] double interval(int level) const;
    [[nodiscard]] Request requestFor(Key key) const;
    void request(int level, int index);
    // Keeps the settled level for `seconds` after the last call (during a zoom gesture).
    void holdLevel(double seconds);

    [[nodiscard]] const std::map<Key, QImage>& images() const { return m_images; }
    // The image of the key, else of its nearest cached ancestor; null when none is cached.
    [[nodiscard]] const QImage* imageOrAncestor(Key key) const;
    [[nodiscard]] double duration() const { return m_duration; }
    [[nodiscard]] std::optional<int> frozenLevel() const { return m_frozenLevel; }
    [[nodiscard]] const std::deque<Key>& queue() const { return m_queue; }
    [[nodiscard]] bool isPending(Key key) const { return m_pending.contains(key); }
    [[nodiscard]] bool isBatchRunning() const { return m_batchRunning; }

private:
    void startNextBatch();
    void store(std::vector<Sample> samples);
    void evictIfNeeded();
    void clearCollections();

    ImageMaker m_maker;
    foundation::MainThreadPoster& m_poster;
    foundation::Scheduler& m_scheduler;
    std::optional<std::filesystem::path> m_url;
    double m_duration = 0;
    std::map<Key, QImage> m_images;
    std::vector<Key> m_insertionOrder;
    std::set<Key> m_pending;
    std::deque<Key> m_queue;
    bool m_batchRunning = false;
    foundation::CancellationSeries m_batches;
    std::optional<int> m_settledLevel;
    std::optional<int> m_frozenLevel;
    foundation::ScheduledTask m_thaw;
    foundation::Lifetime m_lifetime;
    // Last: its destructor lets a running batch finish before the maker goes.
    std::unique_ptr<foundation::SerialQueue> m_worker;
};

}  // namespace studio
