#include "platform/linux/FfmpegMoviePlayer.h"

#include <algorithm>
#include <cmath>

#include "platform/linux/FfmpegContainer.h"
#include "platform/linux/PlaybackEngine.h"

namespace platform {

namespace {

double itemDuration(const PlayerItem& item)
{
    if (const auto* file = std::get_if<std::filesystem::path>(&item)) {
        const QuietFfmpegLog quiet;
        auto movie = FfmpegContainer::open(*file);
        if (!movie) return 0;
        auto info = movie->info();
        return info && info->duration ? *info->duration : 0;
    }
    return compositionSeconds(std::get<MovieComposition>(item).duration());
}

}  // namespace

FfmpegMoviePlayer::FfmpegMoviePlayer(foundation::MainThreadPoster& poster,
                                     foundation::Scheduler& scheduler, OutputFactory makeOutput,
                                     Options options)
    : m_poster(poster), m_scheduler(scheduler)
{
    // A new picture is announced once until the main thread took it.
    auto announced = std::make_shared<std::atomic<bool>>(false);
    m_engine = std::make_unique<PlaybackEngine>(
        std::move(makeOutput), options.decoderThreads,
        [this, announced, receiver = m_lifetime.handle(), &poster] {
            if (announced->exchange(true)) return;
            foundation::deliverOnMain(poster, receiver, {}, [this, announced] {
                announced->store(false);
                if (m_onFrame) m_onFrame();
            });
        });
    m_control = std::make_unique<foundation::SerialQueue>("kestrel.player");
}

FfmpegMoviePlayer::~FfmpegMoviePlayer()
{
    m_lifetime.end();
    m_tickTask.cancel();
    m_soundTask.cancel();
    m_control.reset();
    m_engine.reset();
}

void FfmpegMoviePlayer::completePendingSeek(SeekOutcome outcome)
{
    auto done = std::exchange(m_pendingSeek, nullptr);
    if (!done) return;
    if (outcome == SeekOutcome::finished) {
        done(outcome);
        return;
    }
    // An interrupted seek hears so later, as it would from the control queue.
    foundation::deliverOnMain(m_poster, m_lifetime.handle(), {},
                              [done = std::move(done)] { done(SeekOutcome::interrupted); });
}

void FfmpegMoviePlayer::replaceItem(std::optional<PlayerItem> item)
{
    completePendingSeek(SeekOutcome::interrupted);
    m_requestedSeek = ++m_seekSerial;
    m_tickTask.cancel();
    m_soundTask.cancel();
    m_restingAt.reset();
    m_rate = 0;
    m_hasItem = item.has_value();
    m_duration = item ? itemDuration(*item) : 0;
    m_engine->clock().hold(0);
    m_control->async([engine = m_engine.get(), item = std::move(item)] {
        engine->open(item);
        engine->showFrameAt(0);
    });
}

void FfmpegMoviePlayer::setAudioMix(PlayerAudioMix mix)
{
    m_control->async([engine = m_engine.get(), mix = std::move(mix)]() mutable { engine->setMix(std::move(mix)); });
}

void FfmpegMoviePlayer::setMuted(bool muted)
{
    if (m_muted == muted) return;
    m_muted = muted;
    if (m_rate != 0) restart(currentTime());
}

void FfmpegMoviePlayer::restart(double at)
{
    m_engine->clock().hold(at);
    m_control->async([this, engine = m_engine.get(), at, rate = m_rate, muted = m_muted, serial = m_seekSerial] {
        if (rate == 0) {
            engine->pauseAt(at);
        } else if (m_requestedSeek.load() == serial) {
            // A start overtaken by a seek is left to it: the seek plays on from where it lands.
            engine->start(at, rate, muted);
        }
    });
    if (m_rate == 0) prepareToPlaySoon(at);
}

void FfmpegMoviePlayer::prepareToPlaySoon(double at)
{
    m_soundTask.cancel();
    // Once the playhead rests: a burst of seeks (a hover across the timeline) gets ready once,
    // where it ends.
    constexpr double kRest = 0.15;
    m_soundTask = m_scheduler.schedule(kRest, [this, at, serial = m_seekSerial, receiver = m_lifetime.handle()] {
        if (!receiver.isAlive() || m_rate != 0 || serial != m_seekSerial) return;
        m_control->async([this, engine = m_engine.get(), at, serial] {
            if (m_requestedSeek.load() == serial) engine->prepareToPlayAt(at);
        });
    });
}

void FfmpegMoviePlayer::setRate(float rate)
{
    const float clamped = rate == 0 || !std::isfinite(rate) ? 0.0f : std::clamp(rate, 0.25f, 8.0f);
    if (clamped == m_rate || !m_hasItem) return;
    m_rate = clamped;
    m_restingAt.reset();
    restart(currentTime());
    m_tickTask.cancel();
    if (m_rate != 0) scheduleTick();
}

double FfmpegMoviePlayer::currentTime() const
{
    return std::clamp(m_engine->clock().now(), 0.0, m_duration);
}

void FfmpegMoviePlayer::seek(double seconds, SeekTolerance, SeekCompletion done)
{
    completePendingSeek(SeekOutcome::interrupted);
    const double target = std::clamp(std::isfinite(seconds) ? seconds : 0.0, 0.0, m_duration);
    // Paused where a seek landed last, with nothing after it: the picture is on screen.
    if (m_rate == 0 && m_restingAt == target) {
        if (done) {
            foundation::deliverOnMain(m_poster, m_lifetime.handle(), {},
                                      [done = std::move(done)] { done(SeekOutcome::finished); });
        }
        return;
    }
    m_restingAt.reset();
    m_pendingSeek = std::move(done);
    const std::uint64_t serial = ++m_seekSerial;
    m_engine->clock().hold(target);
    m_requestedSeek = serial;
    m_control->async([this, engine = m_engine.get(), target, serial, rate = m_rate, muted = m_muted,
                      receiver = m_lifetime.handle()] {
        // A seek overtaken before it started skips its work: only the newest lands.
        if (m_requestedSeek.load() != serial) return;
        engine->showFrameAt(target);
        if (rate != 0) engine->start(target, rate, muted);
        foundation::deliverOnMain(m_poster, receiver, {}, [this, serial, target] {
            if (serial != m_seekSerial) return;
            if (m_rate == 0) {
                m_restingAt = target;
                prepareToPlaySoon(target);
            }
            completePendingSeek(SeekOutcome::finished);
        });
    });
}

void FfmpegMoviePlayer::setTickHandler(double interval, std::function<void(double)> onTick)
{
    m_tickInterval = interval > 0 ? interval : 0.02;
    m_onTick = std::move(onTick);
}

void FfmpegMoviePlayer::scheduleTick()
{
    m_tickTask = m_scheduler.schedule(m_tickInterval, [this, receiver = m_lifetime.handle()] {
        if (receiver.isAlive()) tick();
    });
}

void FfmpegMoviePlayer::tick()
{
    if (m_rate == 0) return;
    const double now = m_engine->clock().now();
    if (now >= m_duration && m_looping && m_duration > 0) {
        // Plays on from the start; the gap is at most one tick.
        restart(0);
        scheduleTick();
        if (m_onTick) m_onTick(0);
        return;
    }
    if (now >= m_duration) {
        m_rate = 0;
        restart(m_duration);
        if (m_onEnd) m_onEnd();
        return;
    }
    scheduleTick();
    if (m_onTick) m_onTick(now);
}

FfmpegMoviePlayer::PictureStats FfmpegMoviePlayer::pictureStats() const
{
    const auto stats = m_engine->pictureStats();
    return {stats.shown, stats.worstLateness};
}

std::shared_ptr<const QImage> FfmpegMoviePlayer::currentFrame() const { return m_engine->frame(); }

void FfmpegMoviePlayer::setFrameGrade(FrameGrade grade) { m_engine->setGrade(std::move(grade)); }

void FfmpegMoviePlayer::closeReaders()
{
    if (m_rate != 0 || !m_hasItem) return;
    // Nothing is made ready to play again until a seek or a start asks.
    m_soundTask.cancel();
    m_control->async([engine = m_engine.get()] { engine->closeReaders(); });
}

}  // namespace platform
