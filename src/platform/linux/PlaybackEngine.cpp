#include "platform/linux/PlaybackEngine.h"

#include <algorithm>

#include "platform/linux/CompositionAudioReader.h"
#include "platform/linux/CompositionVideoReader.h"
#include "platform/linux/FfmpegContainer.h"

namespace platform {

namespace {

// A start from a paused picture shows the picture after it at once when that is due no more
// than a frame of a 24 fps movie later: the picture moves with the key, not a frame after it.
// The clock and the sound start where the player was paused; the pictures after it come at
// their times.
constexpr double kNextPictureAtOnce = 1.0 / 24;

}  // namespace

double PlaybackClock::now() const
{
    std::lock_guard lock(m_mutex);
    double time = m_base;
    if (m_mode == Mode::sound && m_output) {
        const double heard = m_output->heardFrames();
        if (heard > 0) {
            time = m_base + m_lead + heard / AudioOutput::sampleRate;
        } else {
            // Until the first sound is heard the pictures go on by the steady clock.
            const std::chrono::duration<double> since = std::chrono::steady_clock::now() - m_started;
            time = m_base + since.count();
        }
    } else if (m_mode == Mode::steady) {
        const std::chrono::duration<double> since = std::chrono::steady_clock::now() - m_started;
        time = m_base + since.count() * double(m_rate);
    }
    if (m_mode != Mode::held) time = std::max(time, m_latest);
    m_latest = time;
    return time;
}

void PlaybackClock::hold(double seconds)
{
    std::lock_guard lock(m_mutex);
    m_mode = Mode::held;
    m_base = m_latest = seconds;
    m_output = nullptr;
}

void PlaybackClock::runOnSound(double base, const AudioOutput* output, double lead)
{
    std::lock_guard lock(m_mutex);
    m_mode = Mode::sound;
    m_base = m_latest = base;
    m_lead = lead;
    m_started = std::chrono::steady_clock::now();
    m_output = output;
}

void PlaybackClock::runSteady(double base, float rate)
{
    std::lock_guard lock(m_mutex);
    m_mode = Mode::steady;
    m_base = m_latest = base;
    m_rate = rate;
    m_started = std::chrono::steady_clock::now();
    m_output = nullptr;
}

PlaybackEngine::PlaybackEngine(OutputFactory makeOutput, int decoderThreads,
                               std::function<void()> frameShown)
    : m_makeOutput(std::move(makeOutput)),
      m_decoderThreads(decoderThreads),
      m_frameShown(std::move(frameShown))
{
}

PlaybackEngine::~PlaybackEngine() { stop(); }

double PlaybackEngine::open(const std::optional<PlayerItem>& item)
{
    stop();
    m_audio.reset();
    m_video.reset();
    m_mix = {};
    m_clock.hold(0);
    m_picturesAt.reset();
    m_nextPicture.reset();
    m_soundAt.reset();
    m_item = item;
    m_readersClosed = false;
    {
        std::lock_guard lock(m_frameMutex);
        m_frame.reset();
        m_stats = {};
    }
    if (!item) return 0;
    m_audio = std::make_unique<CompositionAudioReader>(*item);
    m_video = std::make_unique<CompositionVideoReader>(*item, m_decoderThreads);
    if (const auto* file = std::get_if<std::filesystem::path>(&*item)) {
        const QuietFfmpegLog quiet;
        auto movie = FfmpegContainer::open(*file);
        if (!movie) return 0;
        auto info = movie->info();
        return info && info->duration ? *info->duration : 0;
    }
    return compositionSeconds(std::get<MovieComposition>(*item).duration());
}

void PlaybackEngine::stop()
{
    if (m_pictures.joinable()) {
        m_pictures.request_stop();
        m_pictures.join();
    }
    if (m_output) m_output->stop();
    m_playing = false;
    const double now = m_clock.now();
    m_clock.hold(now);
    if (m_picturesAt) m_picturesAt = now;
}

void PlaybackEngine::closeReaders()
{
    if (m_playing || !m_item || m_readersClosed) return;
    stop();
    m_video.reset();
    m_audio.reset();
    m_output.reset();
    m_picturesAt.reset();
    m_nextPicture.reset();
    m_soundAt.reset();
    m_readersClosed = true;
}

void PlaybackEngine::reopen()
{
    if (!m_readersClosed || !m_item) return;
    m_readersClosed = false;
    m_audio = std::make_unique<CompositionAudioReader>(*m_item);
    m_video = std::make_unique<CompositionVideoReader>(*m_item, m_decoderThreads);
    m_audio->setMix(m_mix);
}

void PlaybackEngine::pauseAt(double seconds)
{
    stop();
    m_clock.hold(seconds);
    if (m_picturesAt) m_picturesAt = seconds;
}

void PlaybackEngine::showFrameAt(double seconds)
{
    stop();
    reopen();
    m_clock.hold(seconds);
    m_picturesAt.reset();
    m_nextPicture.reset();
    if (!m_video || !m_video->hasVideo()) return;
    m_video->seek(seconds);
    if (auto frame = m_video->next()) publish(std::move(frame->image));
    m_picturesAt = seconds;
}

void PlaybackEngine::prepareToPlayAt(double seconds)
{
    if (m_playing) return;
    reopen();
    if (m_video && m_picturesAt == seconds && !m_nextPicture) m_nextPicture = m_video->next();
    const double lead = m_output ? m_output->startLatency() : 0.0;
    if (!m_audio || !m_audio->hasAudio() || (m_soundAt == seconds && m_soundLead == lead)) return;
    m_audio->seek(seconds + lead);
    m_audio->prepare();
    m_soundAt = seconds;
    m_soundLead = lead;
}

void PlaybackEngine::start(double seconds, float rate, bool muted)
{
    stop();
    reopen();
    if (!m_audio) return;
    // Everything is opened and positioned before the clock starts, so the first picture and
    // the first sound are not late. From where the player was paused that is only the next
    // picture.
    const bool hasPictures = m_video && m_video->hasVideo();
    std::optional<MovieFrame> first;
    bool firstAtOnce = false;
    if (hasPictures) {
        if (m_picturesAt == seconds) {
            first = m_nextPicture ? std::exchange(m_nextPicture, std::nullopt) : m_video->next();
            firstAtOnce = first && first->presentationTime - seconds <= kNextPictureAtOnce;
        } else {
            m_video->seek(seconds);
            first = m_video->next();
        }
    }
    m_picturesAt.reset();
    m_nextPicture.reset();
    const bool withSound = m_audio->hasAudio() && !muted && rate == 1.0f;
    const std::optional<double> soundAt = std::exchange(m_soundAt, std::nullopt);
    if (withSound) {
        if (!m_output) m_output = m_makeOutput();
        // What is read first is heard once the output has started.
        const double lead = m_output ? m_output->startLatency() : 0.0;
        if (soundAt != seconds || m_soundLead != lead) {
            m_audio->seek(seconds + lead);
            m_audio->prepare();
        }
        m_soundLead = lead;
        m_audio->setMix(m_mix);
        CompositionAudioReader* audio = m_audio.get();
        if (m_output && m_output->start([audio](float* samples, int frames) { audio->render(samples, frames); })) {
            m_clock.runOnSound(seconds, m_output.get(), m_soundLead);
        } else {
            m_clock.runSteady(seconds, rate);
        }
    } else {
        m_clock.runSteady(seconds, rate);
    }
    m_playing = true;
    if (hasPictures) {
        m_pictures = std::jthread([this, first = std::move(first), firstAtOnce](std::stop_token stop) mutable {
            runPictures(std::move(stop), std::move(first), firstAtOnce);
        });
    }
}

void PlaybackEngine::runPictures(std::stop_token stop, std::optional<MovieFrame> first, bool firstAtOnce)
{
    // A picture shown later than this had the clock pass the next one too: the pictures in
    // between are passed over unconverted, so a slow stretch (a fast clip, a busy machine)
    // costs one late picture rather than a growing delay.
    constexpr double kFallenBehind = 1.0 / 60;
    double lateness = 0;
    // Stopped, the reader goes on from where it is: stop() reads these once this thread ended.
    const auto stopHere = [this](std::optional<MovieFrame> next) {
        m_nextPicture = std::move(next);
        m_picturesAt = m_clock.now();
    };
    while (true) {
        if (stop.stop_requested()) return stopHere(std::exchange(first, std::nullopt));
        if (lateness > kFallenBehind) m_video->skipTo(m_clock.now());
        const bool atOnce = std::exchange(firstAtOnce, false) && first;
        auto frame = first ? std::exchange(first, std::nullopt) : m_video->next();
        if (!frame) return;
        // Waits for the clock to reach the picture, in steps short enough to stop at once.
        while (!atOnce && !stop.stop_requested()) {
            const double ahead = frame->presentationTime - m_clock.now();
            if (ahead <= 0.0005) break;
            std::this_thread::sleep_for(std::chrono::duration<double>(std::min(ahead, 0.004)));
        }
        // The picture after the one on screen: a start from here shows it first.
        if (stop.stop_requested()) return stopHere(std::move(frame));
        lateness = m_clock.now() - frame->presentationTime;
        {
            std::lock_guard lock(m_frameMutex);
            ++m_stats.shown;
            m_stats.worstLateness = std::max(m_stats.worstLateness, lateness);
        }
        publish(std::move(frame->image));
    }
}

void PlaybackEngine::setMix(PlayerAudioMix mix)
{
    m_mix = mix;
    if (m_audio) m_audio->setMix(std::move(mix));
}

void PlaybackEngine::publish(QImage image)
{
    MoviePlayer::FrameGrade grade;
    {
        std::lock_guard lock(m_frameMutex);
        grade = m_grade;
    }
    if (grade) grade(image);
    {
        std::lock_guard lock(m_frameMutex);
        m_frame = std::make_shared<const QImage>(std::move(image));
    }
    if (m_frameShown) m_frameShown();
}

std::shared_ptr<const QImage> PlaybackEngine::frame() const
{
    std::lock_guard lock(m_frameMutex);
    return m_frame;
}

PlaybackEngine::PictureStats PlaybackEngine::pictureStats() const
{
    std::lock_guard lock(m_frameMutex);
    return m_stats;
}

void PlaybackEngine::setGrade(MoviePlayer::FrameGrade grade)
{
    std::lock_guard lock(m_frameMutex);
    m_grade = std::move(grade);
}

}  // namespace platform
