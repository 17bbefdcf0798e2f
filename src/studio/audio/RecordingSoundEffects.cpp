#include "studio/audio/RecordingSoundEffects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "foundation/FileOps.h"

namespace studio::RecordingSoundEffects {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

struct Mode {
    double frequency;
    double amplitude;
    double decay;
};

std::span<const Mode> modes(RecordingClickSound sound)
{
    static constexpr std::array<Mode, 2> soft{{{820, 1.0, 0.0075}, {1960, 0.32, 0.0035}}};
    static constexpr std::array<Mode, 3> crisp{{{2350, 1.0, 0.0028}, {4700, 0.35, 0.0015}, {1150, 0.25, 0.004}}};
    static constexpr std::array<Mode, 3> mechanical{
        {{1650, 1.0, 0.0042}, {3600, 0.45, 0.0022}, {6100, 0.18, 0.001}}};
    switch (sound) {
    case RecordingClickSound::soft: return soft;
    case RecordingClickSound::crisp: return crisp;
    case RecordingClickSound::mechanical: return mechanical;
    }
    return crisp;
}

void addAt(std::vector<float>& track, const std::vector<float>& sound, std::int64_t start)
{
    const auto n = std::int64_t(track.size());
    for (std::size_t j = 0; j < sound.size(); ++j) {
        const std::int64_t at = start + std::int64_t(j);
        if (at < 0) continue;
        if (at >= n) break;
        track[std::size_t(at)] += sound[j];
    }
}

}  // namespace

std::uint64_t Generator::next()
{
    m_state += increment;
    std::uint64_t z = m_state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

bool Events::isEmpty() const
{
    return clickDowns.empty() && clickUps.empty() && keys.empty() && zoomIns.empty() && zoomOuts.empty();
}

Events::Events(const recorder::PointerCaptureFile& pointerCapture, std::span<const zoom::ZoomCue> zoomCues,
               const RecordingSoundEffectsSettings& settings)
{
    if (settings.clicks) {
        for (const auto& press : pointerCapture.presses) {
            (press.phase == recorder::PointerPressEvent::PressPhase::down ? clickDowns : clickUps).push_back(press.time);
        }
        clickSound = settings.clickSound;
    }
    if (settings.typing) {
        if (pointerCapture.keyPresses) {
            keys = *pointerCapture.keyPresses;
        } else {
            for (const auto& key : pointerCapture.keystrokes) keys.push_back(key.time);
        }
    }
    if (settings.zooms) {
        for (const auto& cue : zoomCues) {
            if (!cue.isEnabled) continue;
            zoomIns.push_back(cue.start);
            zoomOuts.push_back(cue.end);
        }
    }
}

std::vector<float> normalized(std::vector<float> samples, float peak)
{
    float largest = 0;
    for (const float x : samples) largest = std::max(largest, std::abs(x));
    if (largest > 0) {
        const float scale = peak / largest;
        for (float& x : samples) x *= scale;
    }
    return samples;
}

std::vector<float> click(RecordingClickSound sound, bool isDown, Generator& generator)
{
    constexpr int kLength = 2205;
    const std::span<const Mode> table = modes(sound);
    const double pitch = isDown ? 1.0 : 1.18;
    const double factor = pitch * (1 + 0.03 * generator.signedUnit());
    const bool mechanical = sound == RecordingClickSound::mechanical;
    const double delay = mechanical ? (1 + 0.15 * generator.signedUnit()) * 0.0016 : 0.0;
    std::array<double, 3> phases{};
    for (std::size_t m = 0; m < table.size(); ++m) phases[m] = 0.4 * generator.unit();

    std::vector<float> samples(kLength);
    double previousNoise = 0;
    for (int n = 0; n < kLength; ++n) {
        const double t = double(n) / sampleRate;
        const double noise = generator.signedUnit();
        double body = 0;
        for (std::size_t m = 0; m < table.size(); ++m) {
            const Mode& mode = table[m];
            double envelope = std::exp(-t / mode.decay);
            if (mechanical && t >= delay) envelope += 0.5 * std::exp(-(t - delay) / (0.8 * mode.decay));
            body += mode.amplitude * std::sin(kTwoPi * mode.frequency * factor * t + phases[m]) * envelope;
        }
        const double transient = (noise - previousNoise) * 0.18 * std::exp(-t / 0.0004);
        previousNoise = noise;
        samples[std::size_t(n)] = float((transient + body) * std::min(1.0, double(n) / 14));
    }
    const double peak = (1 + 0.08 * generator.signedUnit()) * (isDown ? 0.36 : 0.15);
    return normalized(std::move(samples), float(peak));
}

std::vector<float> keyTap(Generator& generator)
{
    constexpr int kLength = 2646;
    const double centre = (1 + 0.1 * generator.signedUnit()) * 1400;
    const double g = (1 + 0.15 * generator.signedUnit()) * 0.006;
    const double m = (1 + 0.2 * generator.signedUnit()) * 0.011;

    const double w0 = kTwoPi * std::min(centre, 19845.0) / sampleRate;
    const double alpha = std::sin(w0) / 2.2;
    const double a0 = 1 + alpha;
    const double rumble = 1 - std::exp(-kTwoPi * 220 / sampleRate);

    std::vector<float> samples(kLength);
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0, r = 0;
    for (int n = 0; n < kLength; ++n) {
        const double t = double(n) / sampleRate;
        const double x = generator.signedUnit();
        const double y = (alpha / a0) * (x - x2) + (2 * std::cos(w0) / a0) * y1 - ((1 - alpha) / a0) * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        r += (x - r) * rumble;
        double env1 = std::exp(-t / g);
        if (t >= m) env1 += 0.45 * std::exp(-(t - m) / (0.8 * g));
        const double env2 = std::exp(-t / (3 * g));
        samples[std::size_t(n)] =
            float(y * std::min(1.0, double(n) / 3) * env1 + 1.8 * std::min(1.0, double(n) / 20) * env2 * r);
    }
    const double peak = (1 + 0.2 * generator.signedUnit()) * 0.32;
    return normalized(std::move(samples), float(peak));
}

std::vector<float> whoosh(bool rising, Generator& generator)
{
    const double duration = (1 + 0.08 * generator.signedUnit()) * 0.45;
    const double gain = (1 + 0.15 * generator.signedUnit()) * 0.22;
    const auto length = std::size_t(duration * sampleRate);
    std::vector<float> samples(length);
    double y = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const double p = (double(i) / sampleRate) / duration;
        const double sweep = rising ? p : 1 - p;
        const double cutoff = 300 + 2700 * sweep * sweep;
        const double k = std::exp(-kTwoPi * cutoff / sampleRate);
        y += (1 - k) * (generator.signedUnit() - y);
        samples[i] = float(gain * y * std::pow(std::sin(std::numbers::pi * p), 1.5) * 2.5);
    }
    return samples;
}

std::vector<float> renderSamples(const Events& events, double duration)
{
    // Times come from recorded events and timeline lengths; a non-finite one places nothing.
    const double samplesLong = std::isfinite(duration) ? std::clamp(duration * sampleRate, 0.0, 1e12) : 0.0;
    const auto count = std::max<std::int64_t>(1, std::int64_t(samplesLong));
    std::vector<float> track(std::size_t(count), 0.0f);
    Generator master(seed);
    const auto place = [&](double time, double lead, auto make) {
        master.advance();
        if (!std::isfinite(time) || std::abs(time) > 1e9) return;
        Generator own(master.state());
        addAt(track, make(own), std::int64_t((time - lead) * sampleRate));
    };
    for (double t : events.clickDowns)
        place(t, 0, [&](Generator& g) { return click(events.clickSound, true, g); });
    for (double t : events.clickUps)
        place(t, 0, [&](Generator& g) { return click(events.clickSound, false, g); });
    for (double t : events.keys) place(t, 0, [](Generator& g) { return keyTap(g); });
    for (double t : events.zoomIns) place(t, 0.08, [](Generator& g) { return whoosh(true, g); });
    for (double t : events.zoomOuts) place(t, 0.08, [](Generator& g) { return whoosh(false, g); });
    for (float& x : track) {
        const float magnitude = std::abs(x);
        if (magnitude > 0.8f) x = std::copysign(0.8f + 0.2f * std::tanh((magnitude - 0.8f) / 0.2f), x);
    }
    return track;
}

std::expected<void, platform::MovieWriteError> render(const Events& events, const std::filesystem::path& file,
                                                      double duration, platform::AudioFileWriterFactory& writers)
{
    const std::vector<float> samples = renderSamples(events, duration);
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    auto writer = writers.create({file, platform::AudioFileSettings::Format::m4a, sampleRate, 1, 96000});
    if (!writer) return std::unexpected(writer.error());
    constexpr std::size_t kChunk = 32768;
    for (std::size_t start = 0; start < samples.size(); start += kChunk) {
        const std::size_t count = std::min(kChunk, samples.size() - start);
        if (auto appended = (*writer)->append(std::span(samples.data() + start, count)); !appended) {
            (*writer)->cancel();
            return appended;
        }
    }
    return (*writer)->finish();
}

void removeStaleFiles(const std::filesystem::path& folder, const std::optional<std::filesystem::path>& keeping)
{
    std::error_code listing;
    const auto entries = foundation::folderEntries(folder, listing);
    if (listing) return;
    std::vector<std::filesystem::path> stale;
    for (const auto& entry : entries) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with("sound-effects-")) continue;
        if (keeping && keeping->filename() == entry.path().filename()) continue;
        stale.push_back(entry.path());
    }
    std::error_code error;
    for (const auto& path : stale) std::filesystem::remove(path, error);
}

}  // namespace studio::RecordingSoundEffects
