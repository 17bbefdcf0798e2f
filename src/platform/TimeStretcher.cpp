#include "platform/TimeStretcher.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr int kWindow = 1536;           // 32 ms at 48 kHz
constexpr int kHop = kWindow / 2;       // output frames between windows
constexpr int kSearch = 384;            // frames either side of the nominal position

float hann(int i) { return 0.5f - 0.5f * std::cos(2.0f * float(M_PI) * float(i) / float(kWindow)); }

}  // namespace

TimeStretcher::TimeStretcher(double speed, int channels)
    : m_speed(speed > 0 && std::isfinite(speed) ? speed : 1.0),
      m_channels(std::max(channels, 1)),
      m_passThrough(std::abs(m_speed - 1.0) < 0.001)
{
}

void TimeStretcher::refill(const Input& input, std::size_t needFrames)
{
    const std::size_t have = m_input.size() / std::size_t(m_channels);
    if (have >= needFrames || m_inputEnded) return;
    const std::size_t missing = needFrames - have;
    m_input.resize((have + missing) * std::size_t(m_channels));
    const int got = input(m_input.data() + have * std::size_t(m_channels), int(missing));
    m_input.resize((have + std::size_t(std::max(got, 0))) * std::size_t(m_channels));
    if (std::size_t(std::max(got, 0)) < missing) m_inputEnded = true;
}

void TimeStretcher::addWindow(const Input& input)
{
    const auto channels = std::size_t(m_channels);
    // Drop input no window can reach any more.
    const double firstNeeded = std::max(0.0, m_nextPosition - kSearch - 1);
    if (firstNeeded - m_inputOrigin > 4 * kWindow) {
        const auto drop = std::size_t(firstNeeded - m_inputOrigin);
        const auto dropFrames = std::min(drop, m_input.size() / channels);
        m_input.erase(m_input.begin(), m_input.begin() + std::ptrdiff_t(dropFrames * channels));
        m_inputOrigin += double(dropFrames);
    }
    const auto relative = [&](double position) { return std::ptrdiff_t(std::llround(position - m_inputOrigin)); };
    refill(input, std::size_t(std::max<std::ptrdiff_t>(0, relative(m_nextPosition) + kSearch + kWindow + kHop)));
    const auto available = std::ptrdiff_t(m_input.size() / channels);
    const auto frameAt = [&](std::ptrdiff_t index, std::size_t channel) {
        return index >= 0 && index < available ? m_input[std::size_t(index) * channels + channel] : 0.0f;
    };

    std::ptrdiff_t chosen = relative(m_nextPosition);
    if (m_lastPosition >= 0) {
        // The natural continuation of the last window, compared over its overlap.
        const std::ptrdiff_t natural = relative(m_lastPosition) + kHop;
        double best = -1e300;
        const std::ptrdiff_t nominal = chosen;
        for (std::ptrdiff_t offset = -kSearch; offset <= kSearch; offset += 2) {
            const std::ptrdiff_t start = nominal + offset;
            if (start < 0) continue;
            double score = 0;
            for (int i = 0; i < kHop; i += 4) {
                float a = 0, b = 0;
                for (std::size_t c = 0; c < channels; ++c) {
                    a += frameAt(natural + i, c);
                    b += frameAt(start + i, c);
                }
                score += double(a) * double(b);
            }
            if (score > best) {
                best = score;
                chosen = start;
            }
        }
    }
    chosen = std::max<std::ptrdiff_t>(chosen, 0);
    const std::size_t outStart = m_ready;
    m_output.resize(std::max(m_output.size(), (outStart + kWindow) * channels), 0.0f);
    for (int i = 0; i < kWindow; ++i) {
        const float w = hann(i);
        for (std::size_t c = 0; c < channels; ++c)
            m_output[(outStart + std::size_t(i)) * channels + c] += w * frameAt(chosen + i, c);
    }
    m_ready += kHop;
    m_lastPosition = double(chosen) + m_inputOrigin;
    m_nextPosition += kHop * m_speed;
}

int TimeStretcher::render(float* out, int frames, const Input& input)
{
    const auto channels = std::size_t(m_channels);
    if (m_passThrough) {
        const int got = input(out, frames);
        std::fill(out + std::size_t(std::max(got, 0)) * channels, out + std::size_t(frames) * channels, 0.0f);
        return std::max(got, 0);
    }
    int carried = 0;
    int written = 0;
    while (written < frames) {
        if (m_ready == 0) {
            const double endOfInput = m_inputOrigin + double(m_input.size() / channels);
            if (m_inputEnded && m_nextPosition >= endOfInput) break;
            addWindow(input);
        }
        const int take = int(std::min<std::size_t>(m_ready, std::size_t(frames - written)));
        std::copy_n(m_output.begin(), std::size_t(take) * channels, out + std::size_t(written) * channels);
        m_output.erase(m_output.begin(), m_output.begin() + std::ptrdiff_t(std::size_t(take) * channels));
        m_ready -= std::size_t(take);
        written += take;
        carried += take;
    }
    std::fill(out + std::size_t(written) * channels, out + std::size_t(frames) * channels, 0.0f);
    return carried;
}

}  // namespace platform
