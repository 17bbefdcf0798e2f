#include "platform/fake/FakeMoviePlayer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform {

void FakeMoviePlayer::replaceItem(std::optional<PlayerItem> item)
{
    if (auto pending = std::exchange(m_pending, std::nullopt); pending && pending->done)
        pending->done(SeekOutcome::interrupted);
    m_item = std::move(item);
    m_rate = 0;
    m_time = 0;
    m_duration = 0;
    if (m_item) {
        if (const auto* file = std::get_if<std::filesystem::path>(&*m_item)) {
            const auto found = m_fileDurations.find(file->string());
            m_duration = found == m_fileDurations.end() ? 0 : found->second;
        } else {
            m_duration = compositionSeconds(std::get<MovieComposition>(*m_item).duration());
        }
    }
    showFrame();
}

void FakeMoviePlayer::setAudioMix(PlayerAudioMix mix) { m_mixes.push_back(std::move(mix)); }

void FakeMoviePlayer::setRate(float rate)
{
    m_rate = rate == 0 || !std::isfinite(rate) ? 0.0f : std::clamp(rate, 0.25f, 8.0f);
}

void FakeMoviePlayer::seek(double seconds, SeekTolerance tolerance, SeekCompletion done)
{
    if (auto pending = std::exchange(m_pending, std::nullopt); pending && pending->done)
        pending->done(SeekOutcome::interrupted);
    const double clamped = std::clamp(std::isfinite(seconds) ? seconds : 0.0, 0.0, m_duration);
    m_seeks.push_back({clamped, tolerance});
    m_pending = PendingSeek{clamped, std::move(done)};
}

void FakeMoviePlayer::completeSeeks()
{
    auto pending = std::exchange(m_pending, std::nullopt);
    if (!pending) return;
    m_time = pending->seconds;
    showFrame();
    if (pending->done) pending->done(SeekOutcome::finished);
}

void FakeMoviePlayer::setTickHandler(double interval, std::function<void(double)> onTick)
{
    m_tickInterval = interval > 0 ? interval : 0.02;
    m_onTick = std::move(onTick);
}

void FakeMoviePlayer::advance(double seconds)
{
    // Walks in tick-sized steps so the handlers see the times a real player reports.
    double left = seconds;
    while (left > 1e-12 && m_rate != 0) {
        const double step = std::min(left, m_tickInterval - m_sinceTick);
        left -= step;
        m_sinceTick += step;
        m_time = std::min(m_duration, m_time + step * m_rate);
        if (m_time >= m_duration && m_looping && m_duration > 0) {
            m_time = 0;
        } else if (m_time >= m_duration) {
            m_rate = 0;
            m_sinceTick = 0;
            if (m_onEnd) m_onEnd();
            return;
        }
        if (m_sinceTick >= m_tickInterval - 1e-12) {
            m_sinceTick = 0;
            if (m_onTick) m_onTick(m_time);
        }
    }
}

void FakeMoviePlayer::showFrame()
{
    if (!m_item) {
        m_frame.reset();
    } else {
        QImage image(16, 9, QImage::Format_RGBA8888);
        image.fill(Qt::gray);
        if (m_grade) m_grade(image);
        m_frame = std::make_shared<const QImage>(std::move(image));
    }
    if (m_onFrame) m_onFrame();
}

}  // namespace platform
