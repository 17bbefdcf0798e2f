#include "studio/export/RecordingStudioExporter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <cstdio>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

#include <QPainter>

#include "foundation/Log.h"
#include "foundation/Memory.h"
#include "foundation/Paths.h"
#include "foundation/SerialQueue.h"
#include "foundation/TempFolder.h"
#include "foundation/Uuid.h"
#include "platform/AudioOutput.h"
#include "platform/GpuCompute.h"
#include "studio/audio/RecordingAudioGain.h"
#include "studio/audio/RecordingMusicLevel.h"
#include "studio/audio/RecordingSpeechRanges.h"
#include "studio/document/RecordingCompositionBuilder.h"
#include "studio/export/CameraFrameFeed.h"
#include "studio/export/MovieExportSettings.h"
#include "studio/export/StudioFrameInputs.h"
#include "studio/export/VideoTrimExportError.h"
#include "studio/render/StudioFrameCompositor.h"
#include "studio/render/StudioTransitionBlender.h"
#include "studio/render/StudioWallpaperCache.h"

namespace studio {

std::string describe(const RecordingStudioExportError& error)
{
    using Kind = RecordingStudioExportError::Kind;
    switch (error.kind) {
    case Kind::writerFailed:
        if (error.writerError) return std::string(platform::describe(*error.writerError));
        return "Writing the exported video failed.";
    case Kind::noVideoTrack: return "The recording has no video track.";
    case Kind::cancelled: return "Export cancelled.";
    case Kind::invalidRange: return describe(VideoTrimExportError::invalidRange);
    case Kind::unreadable:
        return std::string(platform::describe(error.movieError.value_or(platform::MovieError::Unreadable)));
    }
    return "Writing the exported video failed.";
}

namespace RecordingStudioExporter {

namespace {

using Error = RecordingStudioExportError;
using Kind = RecordingStudioExportError::Kind;
using Clock = std::chrono::steady_clock;

constexpr int kCompositors = 3;
constexpr int kAudioRate = platform::AudioOutput::sampleRate;
constexpr int kAudioChannels = platform::AudioOutput::channelCount;
constexpr int kAudioBlock = 1024;
constexpr auto kWriterPoll = std::chrono::milliseconds(2);
// How often, in seconds of the movie, a running export gives the memory freed meanwhile back
// to the system. The decoders, the muxer and the compositors free blocks all the time, and the
// allocator keeps them resident until asked: over a long export that pile is tens of megabytes.
constexpr double kFreedMemoryInterval = 2;

Error failure(Kind kind) { return Error{kind, std::nullopt, std::nullopt}; }
Error writerFailure(std::optional<platform::MovieWriteError> error) { return Error{Kind::writerFailed, error, std::nullopt}; }
Error unreadable(platform::MovieError error) { return Error{Kind::unreadable, std::nullopt, error}; }

void logInfo(const std::string& line) { foundation::log::diagnostic("StudioExport: " + line); }

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

const platform::MovieAssetTrack* firstTrack(const platform::MovieAsset& asset, platform::MovieTrackKind kind)
{
    for (const auto& track : asset.tracks)
        if (track.kind == kind) return &track;
    return nullptr;
}

platform::PlayerItem playerItem(const RecordingCompositionBuilder::Playable& playable)
{
    if (const auto* asset = std::get_if<platform::MovieAsset>(&playable)) return asset->file;
    return std::get<platform::MovieComposition>(playable);
}

// The audio tracks of what is read, with what the mix needs to know of them.
std::vector<RecordingAudioTrack> audioTracks(const RecordingCompositionBuilder::Playable& playable)
{
    std::vector<RecordingAudioTrack> tracks;
    if (const auto* asset = std::get_if<platform::MovieAsset>(&playable)) {
        // A file plays each audio stream as track stream + 1, as the mixer numbers them.
        for (const auto& track : asset->tracks)
            if (track.kind == platform::MovieTrackKind::audio) tracks.push_back({track.stream + 1, track.channelCount});
    } else {
        for (const auto& track : std::get<platform::MovieComposition>(playable).tracks)
            if (track.source.kind == platform::MovieTrackKind::audio && !track.edits.empty())
                tracks.push_back({track.trackID, track.source.channelCount});
    }
    return tracks;
}

bool environmentIs(const char* name, std::string_view value)
{
    const char* set = std::getenv(name);
    return set && std::string_view(set) == value;
}

struct Sound {
    std::unique_ptr<platform::CompositionSoundReader> reader;
    std::int64_t total = 0;   // frames of the export
    std::int64_t pulled = 0;  // frames handed to the writer
    std::vector<float> block = std::vector<float>(std::size_t(kAudioBlock) * kAudioChannels);

    // Pulls the mix up to `seconds` into the writer's audio track.
    std::expected<void, Error> pullUntil(double seconds, platform::MovieWriter& writer)
    {
        if (!reader) return {};
        const std::int64_t until = std::min(total, std::int64_t(std::llround(seconds * kAudioRate)));
        while (pulled < until) {
            const int frames = int(std::min<std::int64_t>(kAudioBlock, until - pulled));
            reader->render(block.data(), frames);
            const auto appended = writer.appendAudio(
                0, std::span(block.data(), std::size_t(frames) * kAudioChannels), double(pulled) / kAudioRate);
            if (!appended) return std::unexpected(writerFailure(appended.error()));
            pulled += frames;
        }
        return {};
    }
};

// What the source readers and the mix came to (22.102).
struct Sources {
    RecordingClipTimeline timeline;
    double duration = 0;
    std::unique_ptr<platform::CompositionPictureReader> screen;
    Sound sound;
};

std::expected<Sources, Error> openSources(const Configuration& config, const platform::CompositionReading& reading)
{
    const auto sourceDuration = reading.duration(config.screenURL);
    if (!sourceDuration) return std::unexpected(unreadable(sourceDuration.error()));
    Sources sources;
    sources.timeline = config.clipTimeline.sanitized(*sourceDuration);
    sources.duration = sources.timeline.duration();
    if (!(sources.duration >= RecordingClipTimeline::minimumSegmentLength))
        return std::unexpected(failure(Kind::invalidRange));
    const auto asset = reading.loadAsset(config.screenURL);
    if (!asset) return std::unexpected(unreadable(asset.error()));

    const bool wantsAudio = !config.exportSettings.removeAudio;
    const bool ownSound = wantsAudio && !config.audioReplacementURL;
    std::optional<RecordingMusicLevel> musicLevel;
    std::optional<RecordingCompositionBuilder::Music> placement;
    if (config.music && ownSound) {
        const auto music = reading.loadAsset(config.music->url);
        const auto length = reading.duration(config.music->url);
        const auto* track = music ? firstTrack(*music, platform::MovieTrackKind::audio) : nullptr;
        if (track && length && std::isfinite(*length) && *length > 0) {
            std::vector<TimeRange> speech;
            if (config.music->settings.ducksUnderVoice) {
                const auto source = RecordingSpeechRanges::detect(*asset, reading);
                speech = sources.timeline.editorRanges(source).ranges;
            }
            musicLevel = RecordingMusicLevel{config.music->settings, std::move(speech), sources.duration};
            placement = RecordingCompositionBuilder::Music::placed(*track, config.music->settings, *length);
        }
    }
    std::optional<platform::MovieAssetTrack> effects;
    if (config.soundEffects && ownSound) {
        if (const auto file = reading.loadAsset(config.soundEffects->url)) {
            if (const auto* track = firstTrack(*file, platform::MovieTrackKind::audio)) effects = *track;
        }
    }
    const auto playable =
        RecordingCompositionBuilder::build(*asset, sources.timeline, placement, effects, *sourceDuration);
    const platform::PlayerItem item = playerItem(playable);
    const bool hasVideo = std::holds_alternative<platform::MovieAsset>(playable)
                              ? firstTrack(*asset, platform::MovieTrackKind::video) != nullptr
                              : std::ranges::any_of(std::get<platform::MovieComposition>(playable).tracks, [](const auto& t) {
                                    return t.source.kind == platform::MovieTrackKind::video && !t.edits.empty();
                                });
    if (!hasVideo) return std::unexpected(failure(Kind::noVideoTrack));
    sources.screen = reading.openPictures(item, platform::FramePixelLayout::bgra);
    if (!sources.screen || !sources.screen->hasVideo()) return std::unexpected(failure(Kind::noVideoTrack));

    sources.sound.total = std::llround(sources.duration * kAudioRate);
    if (!wantsAudio) return sources;
    if (config.audioReplacementURL) {
        const auto replacement = reading.loadAsset(*config.audioReplacementURL);
        if (!replacement) return std::unexpected(unreadable(replacement.error()));
        // Every audio track of the file, from the replacement's start for the export's length.
        platform::MovieComposition composition;
        std::vector<RecordingAudioTrack> tracks;
        for (const auto& track : replacement->tracks) {
            if (track.kind != platform::MovieTrackKind::audio) continue;
            const int id = int(composition.tracks.size()) + 1;
            composition.tracks.push_back(
                {id, track, 0,
                 {{platform::compositionTicks(config.audioReplacementStart), platform::compositionTicks(sources.duration), 0,
                   platform::compositionTicks(sources.duration)}}});
            tracks.push_back({id, track.channelCount});
        }
        if (tracks.empty()) return sources;
        sources.sound.reader = reading.openSound(composition);
        const RecordingAudioMix levelOnly{config.audioMix.volume, 1, 1, false};
        if (auto mix = RecordingAudioGain::audioMix(tracks, levelOnly, std::nullopt, {}, 1))
            sources.sound.reader->setMix(std::move(*mix));
        return sources;
    }
    const auto tracks = audioTracks(playable);
    if (tracks.empty()) return sources;
    sources.sound.reader = reading.openSound(item);
    const auto ramps = sources.timeline.transitionAudioRamps();
    const double effectsVolume = config.soundEffects ? config.soundEffects->volume : 1.0;
    if (auto mix = RecordingAudioGain::audioMix(tracks, config.audioMix, musicLevel, ramps, effectsVolume))
        sources.sound.reader->setMix(std::move(*mix));
    return sources;
}

// Canvas-sized destinations that come back once the last picture over them (the writer's
// queued copy, usually) is gone, so a frame doesn't pay for a fresh buffer's page faults.
// Each keeps the compositor's memo of what it holds, so a backdrop already there is not drawn
// again. Shared with the pictures, so it lives as long as the last of them.
class FramePool : public std::enable_shared_from_this<FramePool> {
public:
    explicit FramePool(QSize size) : m_size(size) {}

    struct Destination {
        QImage image;
        render::StudioCanvasMemo* memo = nullptr;  // lives while `image` does
    };

    Destination take()
    {
        Buffer buffer;
        {
            std::lock_guard lock(m_mutex);
            if (!m_free.empty()) {
                buffer = std::move(m_free.back());
                m_free.pop_back();
            }
        }
        const qsizetype bytesPerLine = qsizetype(m_size.width()) * 4;
        // Left unfilled: the compositor covers every pixel, and fresh pages come zeroed anyway.
        if (!buffer.pixels) {
            buffer.pixels = std::make_unique_for_overwrite<uchar[]>(std::size_t(bytesPerLine) * std::size_t(m_size.height()));
        }
        auto* lease = new Lease{shared_from_this(), std::move(buffer)};
        return {QImage(lease->buffer.pixels.get(), m_size.width(), m_size.height(), bytesPerLine,
                       QImage::Format_ARGB32_Premultiplied, &FramePool::giveBack, lease),
                &lease->buffer.memo};
    }

private:
    struct Buffer {
        std::unique_ptr<uchar[]> pixels;
        render::StudioCanvasMemo memo;
    };
    struct Lease {
        std::shared_ptr<FramePool> pool;
        Buffer buffer;
    };
    static void giveBack(void* info)
    {
        std::unique_ptr<Lease> lease(static_cast<Lease*>(info));
        std::lock_guard lock(lease->pool->m_mutex);
        lease->pool->m_free.push_back(std::move(lease->buffer));
    }

    QSize m_size;
    std::mutex m_mutex;
    std::vector<Buffer> m_free;  // guarded by m_mutex
};

struct RenderedFrame {
    QImage buffer;
    double seconds = 0;
    render::StudioCanvasMemo held;  // what `buffer` holds of its backdrop
};

struct FrameInFlight {
    std::int64_t frame = 0;
    std::future<std::expected<RenderedFrame, Error>> render;
};

// The frame loop (22.110): frames in output order, at most one per compositor in flight,
// appended in order once the writer has room; the mix pulled up to each appended frame.
class FrameLoop {
public:
    FrameLoop(std::vector<std::unique_ptr<render::StudioFrameCompositor>>& compositors, platform::MovieWriter& writer,
              const CancelFlag& cancel, const Progress& progress, double fps, bool motionBlur)
        : m_compositors(compositors), m_writer(writer), m_cancel(cancel), m_progress(progress), m_fps(fps),
          m_motionBlur(motionBlur)
    {
        for (int i = 0; i < kCompositors; ++i) m_queues.push_back(std::make_unique<foundation::SerialQueue>("StudioExport.frame"));
    }

    ~FrameLoop() { drainDropping(); }

    std::expected<std::int64_t, Error> run(StudioFrameInputSource& source, CameraFrameFeed* camera, Sound& sound,
                                           double duration, QSize size)
    {
        const std::int64_t total = frameCount(duration, m_fps);
        std::optional<render::StudioTransitionBlender> blender;
        for (const auto& window : source.windows()) {
            if (window.kind == RecordingClipTransition::Kind::crossfade) {
                blender.emplace();
                break;
            }
        }
        const auto pool = std::make_shared<FramePool>(size);
        const auto freedMemoryInterval = std::max<std::int64_t>(1, std::llround(kFreedMemoryInterval * m_fps));
        auto result = [&]() -> std::expected<void, Error> {
            if (m_cancel.isCancelled()) return std::unexpected(failure(Kind::cancelled));
            for (std::int64_t i = 0; i < total; ++i) {
                // From the first frame on: what opening the readers freed goes back too.
                if (i % freedMemoryInterval == 0) foundation::returnFreedMemoryInBackground();
                // The oldest frame goes first, and its screen picture with it, before the next
                // picture is decoded.
                if (std::ssize(m_inFlight) == kCompositors) {
                    if (auto written = writeOldest(sound); !written) return written;
                }
                auto inputs = source.inputs(i, camera);
                if (!inputs) break;
                FramePool::Destination destination = pool->take();
                auto& compositor = *m_compositors[std::size_t(i % kCompositors)];
                auto task = std::make_shared<std::packaged_task<std::expected<RenderedFrame, Error>()>>(
                    [&compositor, inputs = std::move(*inputs), destination = std::move(destination), &blender]() mutable {
                        return renderFrame(inputs, blender ? &*blender : nullptr, compositor, std::move(destination.image),
                                           *destination.memo);
                    });
                m_inFlight.push_back({i, task->get_future()});
                m_queues[std::size_t(i % kCompositors)]->async([task] { (*task)(); });
                if (i % 10 == 0 && m_progress) m_progress(std::min(double(i) / double(total), 0.98));
                if (i + 1 < total && m_cancel.isCancelled()) return std::unexpected(failure(Kind::cancelled));
            }
            while (!m_inFlight.empty()) {
                if (auto written = writeOldest(sound); !written) return written;
            }
            return {};
        }();
        drainDropping();
        char line[256];
        // "GPU" names the Vulkan screen renderer that draws the blurred screen frames.
        std::snprintf(line, sizeof line,
                      "Export frames=%lld fps=%f motionBlur=%s GPU blur frames=%d reusedScreenFrames=%d "
                      "renderSeconds=%f writerWaitSeconds=%f",
                      static_cast<long long>(m_frames), m_fps, m_motionBlur ? "true" : "false", gpuFrames(),
                      reusedScreenFrames(), m_renderSeconds, m_writerWaitSeconds);
        logInfo(line);
        if (!result) return std::unexpected(result.error());
        return m_frames;
    }

private:
    static std::expected<RenderedFrame, Error> renderFrame(const FrameInputs& inputs,
                                                           const render::StudioTransitionBlender* blender,
                                                           render::StudioFrameCompositor& compositor, QImage destination,
                                                           render::StudioCanvasMemo& memo)
    {
        const auto start = Clock::now();
        QImage screen = inputs.screen;
        if (!inputs.heldScreen.isNull() && inputs.heldOpacity > 0.001 && blender) {
            if (auto blended = blender->blend(inputs.heldScreen, inputs.screen, inputs.heldOpacity))
                screen = std::move(*blended);
        }
        const QImage* camera = inputs.camera ? &*inputs.camera : nullptr;
        const auto drawn = compositor.render(screen, camera, inputs.sourceRepeats, destination, inputs.editorTime,
                                             inputs.sourceTime, &memo);
        if (!drawn) return std::unexpected(writerFailure(std::nullopt));
        if (inputs.blackness > 0.001) {
            memo.holdsBackdrop = false;
            QPainter painter(&destination);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.fillRect(destination.rect(), QColor::fromRgbF(0, 0, 0, float(std::min(inputs.blackness, 1.0))));
        }
        return RenderedFrame{std::move(destination), secondsSince(start), memo};
    }

    std::expected<void, Error> writeOldest(Sound& sound)
    {
        FrameInFlight entry = std::move(m_inFlight.front());
        m_inFlight.pop_front();
        auto rendered = entry.render.get();
        if (!rendered) return std::unexpected(rendered.error());
        m_renderSeconds += rendered->seconds;
        ++m_frames;
        const auto waitStart = Clock::now();
        while (!m_writer.isReadyForVideo()) {
            if (m_cancel.isCancelled()) return std::unexpected(failure(Kind::cancelled));
            if (auto failed = m_writer.failure()) return std::unexpected(writerFailure(failed));
            std::this_thread::sleep_for(kWriterPoll);
        }
        m_writerWaitSeconds += secondsSince(waitStart);
        const auto appended =
            m_writer.appendRepeatingVideo(rendered->buffer, double(entry.frame) / m_fps, repeatedPixels(rendered->held));
        if (!appended) return std::unexpected(writerFailure(std::nullopt));
        return sound.pullUntil(double(entry.frame + 1) / m_fps, m_writer);
    }

    // What a frame shares with the earlier ones: the backdrop away from the card, the same in
    // every frame that holds the same one; each backdrop and card its own key.
    platform::MovieWriter::RepeatedPixels repeatedPixels(const render::StudioCanvasMemo& held)
    {
        if (!held.holdsBackdrop) return {};
        auto known = std::find_if(m_heldBackdrops.begin(), m_heldBackdrops.end(),
                                  [&](const render::StudioCanvasMemo& other) { return other.sameBackdropAs(held); });
        if (known == m_heldBackdrops.end()) known = m_heldBackdrops.insert(known, held);
        return {std::uint64_t(known - m_heldBackdrops.begin()) + 1, held.changing};
    }

    // Frames still in flight are awaited and dropped.
    void drainDropping()
    {
        for (auto& entry : m_inFlight) entry.render.wait();
        m_inFlight.clear();
    }

    int gpuFrames() const
    {
        int count = 0;
        for (const auto& compositor : m_compositors) count += compositor->gpuFrameCount();
        return count;
    }

    int reusedScreenFrames() const
    {
        int count = 0;
        for (const auto& compositor : m_compositors) count += compositor->reusedScreenFrameCount();
        return count;
    }

    std::vector<std::unique_ptr<render::StudioFrameCompositor>>& m_compositors;
    platform::MovieWriter& m_writer;
    const CancelFlag& m_cancel;
    const Progress& m_progress;
    double m_fps;
    bool m_motionBlur;
    std::deque<FrameInFlight> m_inFlight;
    std::int64_t m_frames = 0;
    double m_renderSeconds = 0;
    double m_writerWaitSeconds = 0;
    std::vector<render::StudioCanvasMemo> m_heldBackdrops;  // by repeatedPixels(), its keys' order
    // Last: their threads finish before the rest goes.
    std::vector<std::unique_ptr<foundation::SerialQueue>> m_queues;
};

}  // namespace

Configuration Configuration::normalized() const
{
    Configuration copy = *this;
    if (copy.style.hidesCursor) copy.pointerTimeline.reset();
    if (!std::isfinite(copy.audioReplacementStart) || copy.audioReplacementStart < 0) copy.audioReplacementStart = 0;
    return copy;
}

void CancelFlag::cancel()
{
    std::lock_guard lock(m_lock);
    m_cancelled = true;
}

bool CancelFlag::isCancelled() const
{
    std::lock_guard lock(m_lock);
    return m_cancelled;
}

std::expected<std::filesystem::path, RecordingStudioExportError> outputFolder()
{
    const auto temp = foundation::privateTempFolder();
    if (!temp) return std::unexpected(writerFailure(platform::MovieWriteError::CannotCreate));
    return *temp / "StudioExports";
}

render::StudioFrameCompositorConfiguration compositorConfiguration(const Configuration& config,
                                                                   const RecordingClipTimeline& timeline,
                                                                   bool hasCamera, QSize size, double fps,
                                                                   bool motionBlur)
{
    render::StudioFrameCompositorConfiguration c;
    c.canvasSize = size;
    c.videoCropRect = config.videoCropRect;
    c.style = config.style;
    c.lookTrack = config.lookTrack;
    c.layoutInputs.includeBubble = hasCamera;
    c.layoutInputs.usesUniformPadding = config.usesUniformPadding;
    // A reframed export fills its shape with the recording at the recording's own aspect; only
    // an export that isn't reframed fits its content whole.
    const std::optional<double> reframedAspect = config.viewport ? config.viewport->contentAspect() : std::nullopt;
    c.layoutInputs.contentAspect = reframedAspect ? reframedAspect : config.fitContentAspect;
    c.layoutInputs.contentMode = !reframedAspect && config.fitContentAspect ? RecordingStudioLayout::ContentMode::fit
                                                                            : RecordingStudioLayout::ContentMode::fill;
    c.layoutInputs.contentCropRect = config.videoCropRect;
    c.viewport = config.viewport;
    c.pointer = config.style.hidesCursor ? nullptr : config.pointerTimeline;
    c.showsPressEffects = config.showsPressEffects;
    c.keystrokes = config.keystrokeTimeline;
    c.keystrokePlacement = config.keystrokePlacement;
    c.annotations = config.annotations;
    c.subtitles = config.subtitles;
    c.cameraCutout = config.cameraCutout;
    c.cameraScenes = config.cameraScenes;
    if (!timeline.segments.empty()) {
        const double start = timeline.segments.front().sourceStart;
        c.cameraSceneSpan = RecordingCameraScene::Span{start, std::max(start, timeline.segments.back().sourceEnd)};
    }
    c.timing.framesPerSecond = fps;
    c.timing.motionBlurEnabled = motionBlur;
    c.bypassScreenCache = environmentIs("KESTRELCAPTURE_EXPORT_BYPASS_SCREEN_CACHE", "1");
    // "cpu" keeps the screen layer on the CPU; "gpu" also takes a device that runs on the
    // processor, which is otherwise left out: there the CPU path is the faster one.
    c.forceCpuRenderer = environmentIs("KESTRELCAPTURE_EXPORT_RENDERER", "cpu");
    if (!c.forceCpuRenderer) {
        c.gpuDevice = platform::sharedGpuComputeDevice(environmentIs("KESTRELCAPTURE_EXPORT_RENDERER", "gpu")
                                                           ? platform::GpuDeviceChoice::includingSoftware
                                                           : platform::GpuDeviceChoice::hardwareOnly);
    }
    c.frameStep = kCompositors;
    return c;
}

std::int64_t frameCount(double duration, double framesPerSecond)
{
    const double product = duration * framesPerSecond;
    if (!std::isfinite(product)) return 1;
    return std::max<std::int64_t>(1, std::llround(product));
}

namespace {

std::expected<std::filesystem::path, RecordingStudioExportError> exportMovie(const Configuration& configuration,
                                                                             const CancelFlag& cancelFlag,
                                                                             const Progress& progress,
                                                                             const Services& services)
{
    const auto started = Clock::now();
    // The export's wallpaper is let go with it unless a Studio window still shows it.
    std::optional<render::StudioWallpaperCache::Lease> wallpapers;
    wallpapers.emplace();
    const Configuration config = configuration.normalized();
    // The pictures of image marks lie in the recording's folder, which a render made without
    // the Studio (a card's save or upload) has not told the store about.
    render::StudioAnnotationImages::shared().addSearchDirectory(config.screenURL.parent_path());
    const VideoCompressionSettings& settings = config.exportSettings;
    const double fps = MovieExportSettings::framesPerSecond(settings);
    const bool motionBlur = settings.effectiveMotionBlurEnabled();

    auto sources = openSources(config, services.reading);
    if (!sources) return std::unexpected(sources.error());

    std::unique_ptr<CameraFrameFeed> camera;
    // A camera movie that can't be read (cut short when the recording stopped badly) leaves
    // the camera out rather than failing the export: the Studio shows no camera for it either,
    // and a card's save or upload still gets the screen.
    if (config.cameraURL) {
        const auto cameraAsset = services.reading.loadAsset(*config.cameraURL);
        if (cameraAsset && firstTrack(*cameraAsset, platform::MovieTrackKind::video))
            camera = CameraFrameFeed::make(
                services.reading.openPictures(*config.cameraURL, platform::FramePixelLayout::bgra), config.cameraOffset);
    }

    const auto container = settings.container.value_or(VideoExportContainer::mov);
    std::error_code ignored = foundation::createFolders(services.outputFolder);
    std::filesystem::permissions(services.outputFolder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ignored);
    const std::filesystem::path output =
        services.outputFolder / (foundation::Uuid::make().toString() + "." + std::string(fileExtension(container)));

    const QSize size = MovieExportSettings::encodedSize(settings, config.canvasSize);
    platform::MovieWriterSettings writerSettings;
    writerSettings.file = output;
    writerSettings.width = size.width();
    writerSettings.height = size.height();
    writerSettings.videoBitRate = MovieExportSettings::videoBitRate(settings, size);
    writerSettings.expectedFrameRate = int(fps);
    writerSettings.keyFrameInterval = int(2 * fps);
    platform::MovieExportEncoding encoding;
    encoding.codec = settings.codec == VideoCompressionCodec::hevc ? platform::MovieExportEncoding::Codec::hevc
                                                                   : platform::MovieExportEncoding::Codec::h264;
    encoding.container = container == VideoExportContainer::mp4 ? platform::MovieExportEncoding::Container::mpeg4
                                                                : platform::MovieExportEncoding::Container::quickTime;
    encoding.optimizeForNetworkUse = container == VideoExportContainer::mp4;
    encoding.preset = services.encoderPreset;
    writerSettings.exportEncoding = encoding;
    if (sources->sound.reader) {
        writerSettings.audioTracks.push_back({kAudioRate, kAudioChannels,
                                              MovieExportSettings::audioBitRate(settings.quality),
                                              MovieExportSettings::fallbackAudioBitRate});
    }
    auto writer = services.writers.create(writerSettings);
    if (!writer) return std::unexpected(writerFailure(writer.error()));
    if ((*writer)->usesBasicVideoSettings()) logInfo("Export falling back to basic video settings");

    std::vector<std::unique_ptr<render::StudioFrameCompositor>> compositors;
    const auto shared = compositorConfiguration(config, sources->timeline, camera != nullptr, size, fps, motionBlur);
    compositors.push_back(std::make_unique<render::StudioFrameCompositor>(shared));
    while (std::ssize(compositors) < kCompositors) compositors.push_back(compositors.front()->makeSibling());
    // Without looks along the movie the backdrop is drawn once, now: the decoded wallpaper
    // isn't needed for the frames.
    if (!shared.lookTrack) wallpapers.reset();

    StudioFrameInputSource inputs(*sources->screen, sources->timeline, fps, kCompositors);
    std::expected<std::int64_t, Error> frames = [&] {
        FrameLoop loop(compositors, **writer, cancelFlag, progress, fps, motionBlur);
        return loop.run(inputs, camera.get(), sources->sound, sources->duration, size);
    }();
    // A movie without a single picture is no export.
    if (frames && *frames == 0) frames = std::unexpected(failure(Kind::noVideoTrack));
    if (frames) {
        if (auto rest = sources->sound.pullUntil(sources->duration, **writer); !rest) frames = std::unexpected(rest.error());
    }
    if (!frames) {
        (*writer)->cancel();
        std::filesystem::remove(output, ignored);
        return std::unexpected(frames.error());
    }
    if (auto finished = (*writer)->finish(std::nullopt); !finished) {
        std::filesystem::remove(output, ignored);
        return std::unexpected(writerFailure(finished.error()));
    }
    if (progress) progress(1.0);
    char line[64];
    std::snprintf(line, sizeof line, "Export completed totalSeconds=%f", secondsSince(started));
    logInfo(line);
    return output;
}

}  // namespace

std::expected<std::filesystem::path, RecordingStudioExportError> run(const Configuration& configuration,
                                                                     const CancelFlag& cancelFlag,
                                                                     const Progress& progress, const Services& services)
{
    auto movie = exportMovie(configuration, cancelFlag, progress, services);
    // The readers, compositors, encoder and wallpaper are gone: the memory they freed goes
    // back now.
    foundation::returnFreedMemory();
    return movie;
}

}  // namespace RecordingStudioExporter

}  // namespace studio
