#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/BackgroundTask.h"
#include "platform/MovieSoundReader.h"

namespace studio {

// The loudness envelope of a recording's sound for the clip timeline: the movie's audio tracks
// mixed to 8 kHz mono, one peak per 133 samples (about 60 a second), normalised to the loudest
// with a square root. Loads on a worker; everything else is for the main thread.
class RecordingTimelineWaveformStore {
public:
    static constexpr int sampleRate = 8000;
    static constexpr int samplesPerPeak = 133;
    static constexpr double peaksPerSecond = double(sampleRate) / samplesPerPeak;

    RecordingTimelineWaveformStore(const platform::MovieSoundReader& reader,
                                   foundation::MainThreadPoster& poster);
    ~RecordingTimelineWaveformStore();

    // Called after a finished load stored its peaks (an empty result included).
    std::function<void()> onChange;

    [[nodiscard]] const std::vector<float>& peaks() const { return m_peaks; }
    [[nodiscard]] const std::optional<std::filesystem::path>& url() const { return m_url; }
    // The peak under source second `t`, at the store's own rate; none outside the peaks.
    [[nodiscard]] std::optional<float> peak(double t) const;

    // Starts loading the movie unless it is the one already loaded or loading.
    void load(const std::filesystem::path& url);
    // Stops the load and forgets the movie, its peaks and onChange.
    void reset();

    // The envelope of a mono 8 kHz stream fed in runs; plain and reusable for tests.
    class PeakBuilder {
    public:
        void add(const float* samples, int count);
        // The normalised peaks; empty when the loudest is at most 0.002.
        [[nodiscard]] std::vector<float> finish();

    private:
        std::vector<float> m_peaks;
        float m_max = 0;
        int m_count = 0;
    };

private:
    const platform::MovieSoundReader& m_reader;
    foundation::MainThreadPoster& m_poster;
    std::vector<float> m_peaks;
    std::optional<std::filesystem::path> m_url;
    foundation::CancellationSeries m_loads;
    foundation::Lifetime m_lifetime;
    // Last: its destructor lets a running read finish before the reader may go.
    std::unique_ptr<foundation::SerialQueue> m_queue;
};

}  // namespace studio
