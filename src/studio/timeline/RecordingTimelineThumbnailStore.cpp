#include "studio/timeline/RecordingTimelineThumbnailStore.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace studio {

RecordingTimelineThumbnailStore::RecordingTimelineThumbnailStore(
    ImageMaker maker, foundation::MainThreadPoster& poster, foundation::Scheduler& scheduler)
    : m_maker(std::move(maker)),
      m_poster(poster),
      m_scheduler(scheduler),
      m_worker(std::make_unique<foundation::SerialQueue>("kestrel.studio.filmstrip"))
{
}

RecordingTimelineThumbnailStore::~RecordingTimelineThumbnailStore()
{
    m_lifetime.end();
    cancelWork();
}

void RecordingTimelineThumbnailStore::cancelWork()
{
    m_batches.cancel();
    m_batchRunning = false;
    m_thaw.cancel();
    m_thaw = {};
    m_frozenLevel.reset();
}

void RecordingTimelineThumbnailStore::clearCollections()
{
    m_images.clear();
    m_insertionOrder.clear();
    m_pending.clear();
    m_queue.clear();
}

void RecordingTimelineThumbnailStore::configure(const std::filesystem::path& url, double duration)
{
    cancelWork();
    m_url = url;
    m_duration = std::isfinite(duration) && duration >= 0 ? duration : 0;
    clearCollections();
    m_settledLevel.reset();
    m_frozenLevel.reset();
    if (m_duration <= 0) return;
    for (int i = 0; i < levelZeroSlots; ++i) request(0, i);
    startNextBatch();
}

void RecordingTimelineThumbnailStore::reset()
{
    cancelWork();
    clearCollections();
    m_url.reset();
    m_duration = 0;
    m_settledLevel.reset();
    onChange = nullptr;
}

double RecordingTimelineThumbnailStore::interval(int level) const
{
    const double base = m_duration > 0 ? m_duration * 0.03125 : 0;
    return std::ldexp(base, -level);
}

int RecordingTimelineThumbnailStore::level(double secondsPerTile) const
{
    const double base = interval(0);
    if (m_duration <= 0 || base <= 0 || !(secondsPerTile > 0)) return 0;
    if (base <= finestInterval) return 0;
    const int wanted = std::max(0, int(std::floor(std::log2(base / std::max(finestInterval, secondsPerTile)))));
    const int finest = int(std::floor(std::log2(base / finestInterval)));
    return std::min(wanted, finest);
}

RecordingTimelineThumbnailStore::TileLayout RecordingTimelineThumbnailStore::tileLayout(double secondsPerTile)
{
    if (m_duration <= 0) return {0, 0};
    const double base = interval(0);
    if (!(secondsPerTile > 0) || base <= 0) return {0, base};
    int chosen = 0;
    if (m_frozenLevel) {
        chosen = *m_frozenLevel;
    } else {
        chosen = level(secondsPerTile);
        m_settledLevel = chosen;
    }
    double spacing = interval(chosen);
    while (spacing > 0 && spacing < secondsPerTile) spacing *= 2;
    return {chosen, spacing};
}

int RecordingTimelineThumbnailStore::index(int level, double time) const
{
    const double step = interval(level);
    if (step <= 0) return 0;
    double t = 0;
    if (time > 0) t = std::max(0.0, std::min(time, m_duration - 0.0001));
    return std::max(0, int(std::floor(t / step)));
}

RecordingTimelineThumbnailStore::Request RecordingTimelineThumbnailStore::requestFor(Key key) const
{
    const double step = interval(key.level);
    const double centre = std::max((key.index + 0.5) * step, 0.0);
    return {key, std::min(std::max(m_duration - 0.05, 0.0), centre), std::min(step / 3, 0.25)};
}

void RecordingTimelineThumbnailStore::request(int level, int index)
{
    const Key key{level, index};
    if (m_images.contains(key) || m_pending.contains(key)) return;
    m_pending.insert(key);
    m_queue.push_back(key);
    while (m_queue.size() > queueLimit) {
        m_pending.erase(m_queue.front());
        m_queue.pop_front();
    }
    startNextBatch();
}

void RecordingTimelineThumbnailStore::startNextBatch()
{
    if (m_batchRunning || !m_url || m_duration <= 0 || m_queue.empty()) return;
    const std::size_t take = std::min<std::size_t>(batchSize, m_queue.size());
    std::vector<Request> requests;
    for (auto it = m_queue.end() - std::ptrdiff_t(take); it != m_queue.end(); ++it) requests.push_back(requestFor(*it));
    m_queue.erase(m_queue.end() - std::ptrdiff_t(take), m_queue.end());
    m_batchRunning = true;
    foundation::runOffMain(
        {*m_worker, m_poster, m_lifetime.handle(), m_batches.next()},
        [maker = m_maker, url = *m_url, requests = std::move(requests)](const foundation::CancellationToken& token) {
            return maker(url, requests, token);
        },
        [this](std::vector<Sample> samples) {
            m_batchRunning = false;
            store(std::move(samples));
            startNextBatch();
        });
}

void RecordingTimelineThumbnailStore::store(std::vector<Sample> samples)
{
    if (samples.empty()) return;
    for (auto& sample : samples) {
        m_pending.erase(sample.key);
        const auto [at, inserted] = m_images.insert_or_assign(sample.key, std::move(sample.image));
        if (inserted) m_insertionOrder.push_back(sample.key);
    }
    evictIfNeeded();
    if (onChange) onChange();
}

void RecordingTimelineThumbnailStore::evictIfNeeded()
{
    if (m_images.size() <= cacheLimit) return;
    std::size_t excess = m_images.size() - cacheLimit;
    std::erase_if(m_insertionOrder, [&](const Key& key) {
        if (excess == 0 || key.level == 0) return false;
        m_images.erase(key);
        --excess;
        return true;
    });
}

void RecordingTimelineThumbnailStore::holdLevel(double seconds)
{
    m_frozenLevel = m_frozenLevel ? m_frozenLevel : m_settledLevel;
    m_thaw.cancel();
    m_thaw = m_scheduler.schedule(seconds, [this, receiver = m_lifetime.handle()] {
        if (!receiver.isAlive()) return;
        m_thaw = {};
        if (!m_frozenLevel) return;
        m_frozenLevel.reset();
        if (onChange) onChange();
    });
}

const QImage* RecordingTimelineThumbnailStore::imageOrAncestor(Key key) const
{
    for (Key at = key; at.level >= 0; at = {at.level - 1, at.index / 2}) {
        if (const auto found = m_images.find(at); found != m_images.end()) return &found->second;
    }
    return nullptr;
}

RecordingTimelineThumbnailStore::ImageMaker RecordingTimelineThumbnailStore::movieImageMaker(
    const platform::MovieReader& reader)
{
    return [&reader](const std::filesystem::path& movie, std::vector<Request> requests,
                     const foundation::CancellationToken& token) {
        std::vector<Sample> samples;
        std::stable_sort(requests.begin(), requests.end(),
                         [](const Request& a, const Request& b) { return a.sourceTime < b.sourceTime; });
        const auto cancelled = [token] { return token.isCancelled(); };
        std::unique_ptr<platform::MovieFrameDecoder> decoder;
        std::optional<platform::MovieFrame> last;   // the latest picture taken from the decoder
        std::optional<platform::MovieFrame> ahead;  // a picture read past the last request
        // Decoding forward beats a new seek for gaps up to this long.
        constexpr double kForwardReach = 1.0;
        for (const Request& request : requests) {
            if (token.isCancelled()) return std::vector<Sample>{};
            const double tolerance = std::max(request.tolerance, 0.0);
            const double earliest = request.sourceTime - tolerance;
            const double latest = request.sourceTime + tolerance;
            const double reached = ahead ? ahead->presentationTime : last ? last->presentationTime : -1e300;
            const bool reachable = decoder && reached <= latest && request.sourceTime - reached <= kForwardReach;
            if (!reachable) {
                auto opened = reader.openFrameDecoder(movie, {.startTime = request.sourceTime, .maxPixelSize = maxWidth},
                                                      cancelled);
                if (!opened) {
                    if (opened.error() == platform::MovieError::Cancelled) return std::vector<Sample>{};
                    continue;
                }
                decoder = std::move(*opened);
                last.reset();
                ahead.reset();
            }
            // The first picture within the tolerance, else the one on screen at the time.
            while (!last || last->presentationTime < earliest) {
                std::optional<platform::MovieFrame> next = std::exchange(ahead, std::nullopt);
                if (!next) {
                    auto decoded = decoder->nextFrame();
                    if (!decoded || !*decoded) break;
                    next = std::move(**decoded);
                }
                if (last && next->presentationTime > latest) {
                    ahead = std::move(next);
                    break;
                }
                last = std::move(next);
            }
            if (token.isCancelled()) return std::vector<Sample>{};
            if (!last) continue;
            QImage image = last->image;
            if (image.width() > maxWidth || image.height() > maxHeight)
                image = image.scaled(maxWidth, maxHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            samples.push_back({request.key, std::move(image)});
        }
        return samples;
    };
}

}  // namespace studio
