#include "studio/timeline/RecordingTimelineWaveformStore.h"

#include <algorithm>
#include <cmath>

namespace studio {

namespace {

constexpr float kSilence = 0.002f;

}  // namespace

void RecordingTimelineWaveformStore::PeakBuilder::add(const float* samples, int count)
{
    for (int i = 0; i < count; ++i) {
        m_max = std::max(m_max, std::fabs(samples[i]));
        if (++m_count == samplesPerPeak) {
            m_peaks.push_back(m_max);
            m_max = 0;
            m_count = 0;
        }
    }
}

std::vector<float> RecordingTimelineWaveformStore::PeakBuilder::finish()
{
    if (m_count > 0) m_peaks.push_back(m_max);
    m_max = 0;
    m_count = 0;
    std::vector<float> peaks = std::move(m_peaks);
    m_peaks.clear();
    const float top = peaks.empty() ? 0.0f : *std::max_element(peaks.begin(), peaks.end());
    if (!(top > kSilence)) return {};
    for (float& p : peaks) p = std::min(std::sqrt(p / top), 1.0f);
    return peaks;
}

RecordingTimelineWaveformStore::RecordingTimelineWaveformStore(
    const platform::MovieSoundReader& reader, foundation::MainThreadPoster& poster)
    : m_reader(reader),
      m_poster(poster),
      m_queue(std::make_unique<foundation::SerialQueue>("kestrel.studio.waveform"))
{
}

RecordingTimelineWaveformStore::~RecordingTimelineWaveformStore()
{
    m_lifetime.end();
    m_loads.cancel();
}

std::optional<float> RecordingTimelineWaveformStore::peak(double t) const
{
    if (!std::isfinite(t) || t < 0) return std::nullopt;
    const auto index = std::size_t(t * peaksPerSecond);
    if (index >= m_peaks.size()) return std::nullopt;
    return m_peaks[index];
}

void RecordingTimelineWaveformStore::load(const std::filesystem::path& url)
{
    if (m_url == url) return;
    const foundation::CancellationToken token = m_loads.next();
    m_url = url;
    m_peaks.clear();
    foundation::runOffMain(
        {*m_queue, m_poster, m_lifetime.handle(), token},
        [&reader = m_reader, url](const foundation::CancellationToken& token) {
            PeakBuilder builder;
            const auto read = reader.readMixedSound(url, sampleRate, 1, [&](const float* samples, int frames) {
                if (token.isCancelled()) return false;
                builder.add(samples, frames);
                return true;
            });
            return read ? builder.finish() : std::vector<float>{};
        },
        [this, url](std::vector<float> peaks) {
            if (m_url != url) return;
            m_peaks = std::move(peaks);
            if (onChange) onChange();
        });
}

void RecordingTimelineWaveformStore::reset()
{
    m_loads.cancel();
    m_peaks.clear();
    m_url.reset();
    onChange = nullptr;
}

}  // namespace studio
