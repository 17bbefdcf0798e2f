#include "studio/export/RecordingStudioExporter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>

#include <QPainter>

#include <gtest/gtest.h>

#include "foundation/Log.h"
#include "platform/fake/FakeMovieWriter.h"
#include "platform/linux/FfmpegCompositionReading.h"
#include "platform/linux/FfmpegMovieWriter.h"
#include "studio/audio/RecordingAudioGain.h"
#include "studio/audio/RecordingSpeechRanges.h"
#include "studio/document/RecordingClipSegment.h"
#include "studio/document/RecordingCompositionBuilder.h"
#include "studio/export/MovieExportSettings.h"
#include "studio/export/StudioFrameInputs.h"
#include "studio/render/ExportFraming.h"
#include "studio/render/GpuFixtures.h"
#include "studio/render/StudioWallpaperCache.h"
#include "support/GuiApplication.h"
#include "support/ScreenMovieChecker.h"

namespace studio {
namespace {

namespace fs = std::filesystem;
using testing_support::quotedPath;
using testing_support::runCommand;
using Kind = RecordingStudioExportError::Kind;

// A 10 s recording at 160 × 90, 30 fps: a numbered test picture, a mono "voice" that speaks
// in bursts, and a stereo system tone; a 2 s camera movie; and an audio-only file.
class RecordingStudioExporterTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string pattern = (fs::temp_directory_path() / "kc-studioexport-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        s_folder = new fs::path(pattern);
        runCommand("ffmpeg -nostdin -y -v error -f lavfi -i testsrc2=size=160x90:rate=30:duration=10 "
                   "-f lavfi -i \"flite=voice=slt:text='Kestrel capture exports this recording. One two three four five. "
                   "The quick brown fox jumps over the lazy dog.',aresample=48000,apad,atrim=0:10\" "
                   "-f lavfi -i sine=frequency=220:sample_rate=48000:duration=10 "
                   "-filter_complex \"[2:a]pan=stereo|c0=0.3*c0|c1=0.2*c0[sys]\" "
                   "-map 0:v -map 1:a -map [sys] -c:v libx264 -preset ultrafast -g 30 -pix_fmt yuv420p "
                   "-c:a aac -b:a 128k " + quotedPath(screen()));
        runCommand("ffmpeg -nostdin -y -v error -f lavfi -i testsrc=size=64x48:rate=30:duration=2 "
                   "-c:v libx264 -preset ultrafast -pix_fmt yuv420p " + quotedPath(folder() / "camera.mov"));
        runCommand("ffmpeg -nostdin -y -v error -f lavfi -i sine=frequency=300:duration=3 -c:a aac " +
                   quotedPath(folder() / "sound.m4a"));
    }
    static void TearDownTestSuite()
    {
        std::error_code ignored;
        fs::remove_all(*s_folder, ignored);
        delete s_folder;
    }
    static const fs::path& folder() { return *s_folder; }
    static fs::path screen() { return folder() / "screen.mov"; }
    static fs::path exports() { return folder() / "StudioExports"; }

    RecordingStudioExporter::Services services() { return {m_reading, m_writers, exports(), "veryfast"}; }

    static RecordingStudioExporter::Configuration baseConfiguration()
    {
        RecordingStudioExporter::Configuration config;
        config.screenURL = screen();
        config.canvasSize = {320, 180};
        config.exportSettings.frameRate = VideoExportFrameRate::fps30;
        config.exportSettings.quality = VideoCompressionQuality::high;
        config.audioMix = {1, 1, 1, false};
        config.style.padding = 0;
        return config;
    }

    std::expected<fs::path, RecordingStudioExportError> exportMovie(const RecordingStudioExporter::Configuration& config,
                                                                    const RecordingStudioExporter::CancelFlag& flag = {})
    {
        return RecordingStudioExporter::run(config, flag, [this](double p) { m_progress.push_back(p); }, services());
    }

    static std::size_t exportCount()
    {
        std::error_code ignored;
        if (!fs::exists(exports())) return 0;
        return std::size_t(std::distance(fs::directory_iterator(exports(), ignored), fs::directory_iterator()));
    }

    static std::string probe(const fs::path& file, const std::string& entries, const std::string& stream = "v:0")
    {
        return runCommand("ffprobe -v error -select_streams " + stream + " -show_entries " + entries +
                          " -of default=noprint_wrappers=1:nokey=1 " + quotedPath(file));
    }

    static std::vector<float> decodedSound(const fs::path& file)
    {
        const std::string pcm = runCommand("ffmpeg -nostdin -v error -i " + quotedPath(file) +
                                           " -map 0:a:0 -f f32le -ac 2 -ar 48000 -");
        std::vector<float> samples(pcm.size() / sizeof(float));
        std::memcpy(samples.data(), pcm.data(), samples.size() * sizeof(float));
        return samples;
    }

    static fs::path* s_folder;
    platform::FfmpegCompositionReading m_reading{2};
    platform::FfmpegMovieWriterFactory m_writers;
    std::vector<double> m_progress;
};

fs::path* RecordingStudioExporterTest::s_folder = nullptr;

RecordingClipTimeline cutTimeline(bool crossfade)
{
    RecordingClipTimeline timeline;
    timeline.segments = {RecordingClipSegment::make(0, 4), RecordingClipSegment::make(6, 10, 2)};
    if (crossfade) timeline.segments[0].transitionOut = RecordingClipTransition{RecordingClipTransition::Kind::crossfade, 0.5};
    return timeline;
}

// The mix of the recording through the same composition and rules, pulled offline.
std::vector<float> offlineMix(const platform::CompositionReading& reading, const fs::path& screen,
                              const RecordingClipTimeline& input, const RecordingAudioMix& mix)
{
    const double source = *reading.duration(screen);
    const auto timeline = input.sanitized(source);
    const auto asset = *reading.loadAsset(screen);
    const auto playable = RecordingCompositionBuilder::build(asset, timeline, std::nullopt, std::nullopt, source);
    const auto& composition = std::get<platform::MovieComposition>(playable);
    std::vector<RecordingAudioTrack> tracks;
    for (const auto& track : composition.tracks)
        if (track.source.kind == platform::MovieTrackKind::audio) tracks.push_back({track.trackID, track.source.channelCount});
    auto reader = reading.openSound(composition);
    const auto ramps = timeline.transitionAudioRamps();
    if (auto built = RecordingAudioGain::audioMix(tracks, mix, std::nullopt, ramps, 1)) reader->setMix(std::move(*built));
    std::vector<float> samples(std::size_t(std::llround(timeline.duration() * 48000)) * 2);
    reader->render(samples.data(), int(samples.size() / 2));
    return samples;
}

double blockDecibels(const std::vector<float>& samples, std::size_t first, std::size_t count)
{
    double sum = 0;
    for (std::size_t i = first; i < first + count && i < samples.size(); ++i) sum += double(samples[i]) * samples[i];
    return 10 * std::log10(sum / double(count) + 1e-12);
}

TEST_F(RecordingStudioExporterTest, ExportsTheCutAsAnMp4WithItsMix)
{
    auto config = baseConfiguration();
    config.clipTimeline = cutTimeline(true);
    config.exportSettings.container = VideoExportContainer::mp4;
    config.audioMix = {1, 2, 0.5, true};  // voice enhanced and louder, system quieter
    const auto movie = exportMovie(config);
    ASSERT_TRUE(movie) << describe(movie.error());
    EXPECT_EQ(movie->extension(), ".mp4");
    EXPECT_EQ(movie->parent_path(), exports());
    EXPECT_EQ(probe(*movie, "stream=codec_name,profile,width,height"), "h264\nHigh\n320\n180\n");
    EXPECT_EQ(probe(*movie, "stream=color_primaries"), "bt709\n");
    EXPECT_EQ(probe(*movie, "stream=codec_name,sample_rate,channels", "a:0"), "aac\n48000\n2\n");
    // 4 s + 4 s at double speed = 6 s at 30 fps.
    EXPECT_EQ(probe(*movie, "stream=nb_read_frames -count_frames"), "180\n");
    // The index is at the front: "moov" before "mdat".
    const std::string head = runCommand("head -c 4096 " + quotedPath(*movie));
    EXPECT_NE(head.find("moov"), std::string::npos);

    ASSERT_FALSE(m_progress.empty());
    EXPECT_EQ(m_progress.front(), 0.0);
    EXPECT_EQ(m_progress.back(), 1.0);
    for (std::size_t i = 0; i + 1 < m_progress.size(); ++i) EXPECT_LE(m_progress[i], 0.98);

    // The sound is the offline mix: aligned within 1 ms and within 1 dB block by block.
    const auto written = decodedSound(*movie);
    const auto expected = offlineMix(m_reading, screen(), config.clipTimeline, config.audioMix);
    ASSERT_GE(written.size(), expected.size() - 4800);
    const std::size_t block = 4800 * 2;  // 100 ms
    int compared = 0;
    for (std::size_t first = block; first + block < expected.size(); first += block) {
        const double want = blockDecibels(expected, first, block);
        if (want < -50) continue;  // silence: nothing to compare
        EXPECT_NEAR(blockDecibels(written, first, block), want, 1.0) << "block at " << double(first) / 96000 << " s";
        ++compared;
    }
    EXPECT_GT(compared, 20);
    double best = -1;
    int bestLag = 0;
    for (int lag = -240; lag <= 240; ++lag) {
        double dot = 0;
        for (std::size_t i = 48000 * 2; i < 96000 * 2; i += 2) {
            const auto j = std::ptrdiff_t(i) + lag * 2;
            dot += double(expected[i]) * double(written[std::size_t(j)]);
        }
        if (dot > best) {
            best = dot;
            bestLag = lag;
        }
    }
    EXPECT_LE(std::abs(bestLag), 48) << "lag in samples";
}

TEST_F(RecordingStudioExporterTest, MovWithoutAudioOrFaststart)
{
    auto config = baseConfiguration();
    config.exportSettings.removeAudio = true;
    config.clipTimeline.segments = {RecordingClipSegment::make(1, 2.25)};
    config.cameraURL = folder() / "camera.mov";
    const auto movie = exportMovie(config);
    ASSERT_TRUE(movie) << describe(movie.error());
    EXPECT_EQ(movie->extension(), ".mov");
    EXPECT_EQ(probe(*movie, "stream=codec_type", "a"), "");
    // 1.25 s at 30 fps: 37.5 rounds up.
    EXPECT_EQ(probe(*movie, "stream=nb_read_frames -count_frames"), "38\n");
    const std::string head = runCommand("head -c 64 " + quotedPath(*movie));
    EXPECT_EQ(head.find("moov"), std::string::npos);
}

TEST_F(RecordingStudioExporterTest, TheDecodedWallpaperGoesOnceTheBackdropIsDrawnUnlessLooksChangeAlongTheMovie)
{
    // While the frames are drawn (seen from the progress), with no Studio window holding it.
    const fs::path wallpaper = folder() / "wallpaper.png";
    QImage picture(640, 360, QImage::Format_RGB32);
    picture.fill(QColor(200, 120, 40));
    ASSERT_TRUE(picture.save(QString::fromStdString(wallpaper.string())));
    for (const bool looksChange : {false, true}) {
        SCOPED_TRACE(looksChange ? "looks along the movie" : "one look");
        auto config = baseConfiguration();
        config.exportSettings.removeAudio = true;
        config.clipTimeline.segments = {RecordingClipSegment::make(0, 1)};
        config.style.padding = 0.1;
        config.style.background = AnnotationCustomWallpaper{wallpaper};
        if (looksChange) {
            auto wider = config.style;
            wider.padding = 0.2;
            config.lookTrack = StudioLookTrack{config.style, {{0, 0.5, config.style}, {0.5, 1, wider}}};
        }
        std::vector<bool> keptWhileDrawing;
        const auto movie = RecordingStudioExporter::run(
            config, {},
            [&](double) { keptWhileDrawing.push_back(render::StudioWallpaperCache::shared().contains(wallpaper)); },
            services());
        ASSERT_TRUE(movie) << describe(movie.error());
        ASSERT_FALSE(keptWhileDrawing.empty());
        EXPECT_EQ(std::count(keptWhileDrawing.begin(), keptWhileDrawing.end(), looksChange),
                  std::ssize(keptWhileDrawing));
        EXPECT_FALSE(render::StudioWallpaperCache::shared().contains(wallpaper)) << "after the export";
    }
}

// Peak signal-to-noise ratio of the luma of two BGRA pictures, in dB: the movie keeps
// colour at half resolution (4:2:0), so luma is where a wrong frame or a colour shift shows.
double lumaPsnr(const QImage& a, const std::string& bgra, std::size_t offset)
{
    const auto luma = [](const unsigned char* p) { return 0.0722 * p[0] + 0.7152 * p[1] + 0.2126 * p[2]; };
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* line = a.constScanLine(y);
        for (int x = 0; x < a.width(); ++x) {
            const auto* other = reinterpret_cast<const unsigned char*>(
                bgra.data() + offset + (std::size_t(y) * std::size_t(a.width()) + std::size_t(x)) * 4);
            const double d = luma(line + x * 4) - luma(other);
            sum += d * d;
        }
    }
    return 10 * std::log10(255.0 * 255.0 / (sum / double(a.width() * a.height()) + 1e-9));
}

TEST_F(RecordingStudioExporterTest, FramesAreAppendedInOrderWithTheirSound)
{
    platform::FakeMovieWriterFactory writers;
    auto config = baseConfiguration();
    config.clipTimeline.segments = {RecordingClipSegment::make(2, 3.5)};
    config.exportSettings.container = VideoExportContainer::mp4;
    const auto movie = RecordingStudioExporter::run(config, {}, {}, {m_reading, writers, exports(), "veryfast"});
    ASSERT_TRUE(movie) << describe(movie.error());
    ASSERT_EQ(writers.logs.size(), 1u);
    const auto& log = *writers.logs.front();
    EXPECT_TRUE(log.finished);
    EXPECT_EQ(log.settings.width, 320);
    EXPECT_EQ(log.settings.videoBitRate, 2'500'000);
    ASSERT_TRUE(log.settings.exportEncoding);
    EXPECT_TRUE(log.settings.exportEncoding->optimizeForNetworkUse);
    ASSERT_EQ(log.settings.audioTracks.size(), 1u);
    EXPECT_EQ(log.settings.audioTracks[0].bitRate, 256000);
    ASSERT_EQ(log.video.size(), 45u);
    for (std::size_t i = 0; i < log.video.size(); ++i) EXPECT_DOUBLE_EQ(log.video[i].time, double(i) / 30);
    // The sound runs on without a gap to the export's end.
    double next = 0;
    for (const auto& sound : log.audio) {
        EXPECT_NEAR(sound.time, next, 1e-9);
        next = sound.time + double(sound.samples.size() / 2) / 48000;
    }
    EXPECT_NEAR(next, 1.5, 1e-9);
}

TEST_F(RecordingStudioExporterTest, HevcCarriesNoH264Profile)
{
    auto config = baseConfiguration();
    config.exportSettings.codec = VideoCompressionCodec::hevc;
    config.exportSettings.container = VideoExportContainer::mp4;
    config.clipTimeline.segments = {RecordingClipSegment::make(0, 1)};
    const auto movie = exportMovie(config);
    ASSERT_TRUE(movie) << describe(movie.error());
    EXPECT_EQ(probe(*movie, "stream=codec_name,codec_tag_string,width,height"), "hevc\nhvc1\n320\n180\n");
    EXPECT_EQ(probe(*movie, "stream=profile"), "Main\n");
}

// A 1.6× zoom held on the recording's upper left quarter.
class HeldZoom final : public render::StudioFrameViewport {
public:
    zoom::ViewportFrame frame(double) const override { return {1.6, {0.3, 0.3}}; }
    double zoomAmount(double) const override { return 1; }
    zoom::CardAngle angle(double) const override { return zoom::CardAngle::flat(); }
    bool hasAngles() const override { return false; }
};

TEST_F(RecordingStudioExporterTest, FramesAreTheRenderersOwn)
{
    auto config = baseConfiguration();
    config.clipTimeline = cutTimeline(false);
    config.clipTimeline.segments[0].transitionOut = RecordingClipTransition{RecordingClipTransition::Kind::fadeToBlack, 1.0};
    config.style.padding = 0.08;
    config.style.shadow = 0.5;
    config.style.cursorStyle = CursorStyle::arrowLight;
    config.viewport = std::make_shared<HeldZoom>();
    recorder::PointerCaptureFile capture;
    capture.travel = {{0, 0.2, 0.2}, {10, 0.8, 0.8}};
    config.pointerTimeline = std::make_shared<recorder::PointerTimeline>(recorder::PointerTimeline::make(
        capture, 10, QSizeF(160, 90), CursorSmoothing::smooth, std::nullopt, std::nullopt));
    test_support::ensureGuiApplication();  // the label and captions are laid out with Qt's fonts
    render::StudioAnnotation label;
    label.kind = render::StudioAnnotationKind::text;
    label.start = 0;
    label.end = 6;
    label.text = "Look here";
    config.annotations = {label};
    config.subtitles.subtitles = std::make_shared<SubtitleTimeline>(std::vector<RecordingSubtitleCue>{
        {.start = 0, .end = 3, .text = "please open the settings"}, {.start = 4.5, .end = 6, .text = "thank you"}});
    config.exportSettings.removeAudio = true;
    const auto movie = exportMovie(config);
    ASSERT_TRUE(movie) << describe(movie.error());
    const std::string frames = runCommand("ffmpeg -nostdin -v error -i " + quotedPath(*movie) +
                                          " -f rawvideo -pix_fmt bgra -");
    const std::size_t frameBytes = 320 * 180 * 4;
    ASSERT_EQ(frames.size(), 180 * frameBytes);

    // The same frames drawn by a compositor of the same configuration.
    const double source = *m_reading.duration(screen());
    const auto timeline = config.clipTimeline.sanitized(source);
    const auto playable = RecordingCompositionBuilder::build(*m_reading.loadAsset(screen()), timeline, std::nullopt,
                                                             std::nullopt, source);
    auto pictures = m_reading.openPictures(std::get<platform::MovieComposition>(playable), platform::FramePixelLayout::bgra);
    StudioFrameInputSource inputs(*pictures, timeline, 30, 3);
    render::StudioFrameCompositor compositor(RecordingStudioExporter::compositorConfiguration(
        config.normalized(), timeline, false, {320, 180}, 30, true));
    for (int i = 0; i <= 150; ++i) {
        const auto frame = inputs.inputs(i, nullptr);
        ASSERT_TRUE(frame);
        if (i != 10 && i != 115 && i != 150) continue;  // 115: into the fade to black at 4 s
        QImage expected(320, 180, QImage::Format_ARGB32_Premultiplied);
        ASSERT_TRUE(compositor.render(frame->screen, nullptr, false, expected, frame->editorTime, frame->sourceTime));
        if (i == 115) {
            ASSERT_GT(frame->blackness, 0.2);
            QPainter(&expected).fillRect(expected.rect(), QColor::fromRgbF(0, 0, 0, float(frame->blackness)));
        }
        EXPECT_GE(lumaPsnr(expected, frames, std::size_t(i) * frameBytes), 35.0) << "frame " << i;
    }
}

// A zoomed card panning across the recording: several motion-blur samples in every frame.
class PanningZoom final : public render::StudioFrameViewport {
public:
    zoom::ViewportFrame frame(double t) const override
    {
        const double k = std::clamp(t / 2, 0.0, 1.0);
        return {1.6, {0.2 + 0.6 * k, 0.3 + 0.4 * k}};
    }
    double zoomAmount(double) const override { return 0; }
    zoom::CardAngle angle(double) const override { return zoom::CardAngle::flat(); }
    bool hasAngles() const override { return false; }
};

TEST_F(RecordingStudioExporterTest, TheGpuExportsTheCpusMovie)
{
    KC_REQUIRE_GPU_DEVICE(gpu_fixtures::device());
    auto config = baseConfiguration();
    config.clipTimeline.segments = {RecordingClipSegment::make(0, 2)};
    config.style.padding = 0.08;
    config.viewport = std::make_shared<PanningZoom>();
    config.exportSettings.removeAudio = true;
    std::vector<std::string> lines;
    foundation::log::setSinkForTesting([&](foundation::log::Channel, std::string_view line) {
        if (line.find("Export frames=") != std::string_view::npos) lines.emplace_back(line);
    });
    const auto exportWith = [&](const char* renderer) -> std::string {
        setenv("KESTRELCAPTURE_EXPORT_RENDERER", renderer, 1);
        const auto movie = exportMovie(config);
        unsetenv("KESTRELCAPTURE_EXPORT_RENDERER");
        if (!movie) {
            ADD_FAILURE() << renderer << ": " << describe(movie.error());
            return {};
        }
        return runCommand("ffmpeg -nostdin -v error -i " + quotedPath(*movie) + " -f rawvideo -pix_fmt bgra -");
    };
    const std::string cpu = exportWith("cpu");
    const std::string gpu = exportWith("gpu");
    foundation::log::setSinkForTesting({});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("motionBlur=true GPU blur frames=0 "), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("motionBlur=true GPU blur frames=60 "), std::string::npos) << lines[1];

    const std::size_t frameBytes = 320 * 180 * 4;
    ASSERT_EQ(cpu.size(), 60 * frameBytes);
    ASSERT_EQ(gpu.size(), cpu.size());
    double worst = INFINITY;
    for (std::size_t i = 0; i < 60; ++i) {
        QImage frame(reinterpret_cast<const uchar*>(cpu.data() + i * frameBytes), 320, 180, QImage::Format_ARGB32);
        const double psnr = lumaPsnr(frame, gpu, i * frameBytes);
        EXPECT_GE(psnr, 38.0) << "frame " << i;
        worst = std::min(worst, psnr);
    }
    std::cout << "GPU against CPU export, worst frame: " << worst << " dB\n";
}

TEST_F(RecordingStudioExporterTest, FailuresLeaveNoFile)
{
    const std::size_t before = exportCount();
    auto shortCut = baseConfiguration();
    shortCut.clipTimeline.segments = {RecordingClipSegment::make(1, 1.5, 8)};
    auto result = exportMovie(shortCut);
    ASSERT_FALSE(result);
    EXPECT_EQ(describe(result.error()), "Choose a longer trim range.");

    auto noVideo = baseConfiguration();
    noVideo.screenURL = folder() / "sound.m4a";
    result = exportMovie(noVideo);
    ASSERT_FALSE(result);
    EXPECT_EQ(describe(result.error()), "The recording has no video track.");

    RecordingStudioExporter::CancelFlag flag;
    flag.cancel();
    result = exportMovie(baseConfiguration(), flag);
    ASSERT_FALSE(result);
    EXPECT_EQ(describe(result.error()), "Export cancelled.");
    EXPECT_EQ(exportCount(), before);
}

TEST_F(RecordingStudioExporterTest, SpeechIsFoundOnTheVoiceTrackOnly)
{
    const auto ranges = RecordingSpeechRanges::detect(*m_reading.loadAsset(screen()), m_reading);
    ASSERT_FALSE(ranges.empty());
    EXPECT_LT(ranges.front().lower, 1.0);  // the speech starts at once
    for (const auto& range : ranges) {
        EXPECT_GE(range.upper - range.lower, 0.25);
        EXPECT_LT(range.upper, 9.0);  // the padded silence at the end holds none
    }
    // A steady tone never rises above three times its own quiet level: no speech.
    EXPECT_TRUE(RecordingSpeechRanges::detect(*m_reading.loadAsset(folder() / "sound.m4a"), m_reading).empty());
}

TEST(RecordingStudioExporterRulesTest, CompositorPoolConfiguration)
{
    RecordingStudioExporter::Configuration config;
    config.style.hidesCursor = true;
    config.pointerTimeline = std::make_shared<recorder::PointerTimeline>();
    config.fitContentAspect = 1.5;
    RecordingClipTimeline timeline;
    timeline.segments = {RecordingClipSegment::make(2, 4), RecordingClipSegment::make(6, 9)};
    const auto make = [&] {
        return RecordingStudioExporter::compositorConfiguration(config, timeline, true, {1670, 1080}, 60, true);
    };
    auto c = make();
    EXPECT_FALSE(c.pointer);
    EXPECT_EQ(c.canvasSize, QSize(1670, 1080));
    EXPECT_EQ(c.frameStep, 3);
    EXPECT_TRUE(c.layoutInputs.includeBubble);
    EXPECT_EQ(c.layoutInputs.contentMode, RecordingStudioLayout::ContentMode::fit);
    ASSERT_TRUE(c.cameraSceneSpan);
    EXPECT_EQ(c.cameraSceneSpan->timelineStart, 2);
    EXPECT_EQ(c.cameraSceneSpan->timelineEnd, 9);
    // The screen-cache switch is exactly "1".
    for (const char* value : {"yes", "true", "11", ""}) {
        setenv("KESTRELCAPTURE_EXPORT_BYPASS_SCREEN_CACHE", value, 1);
        EXPECT_FALSE(make().bypassScreenCache) << value;
    }
    setenv("KESTRELCAPTURE_EXPORT_BYPASS_SCREEN_CACHE", "1", 1);
    EXPECT_TRUE(make().bypassScreenCache);
    unsetenv("KESTRELCAPTURE_EXPORT_BYPASS_SCREEN_CACHE");
    // The renderer switch forces the CPU with exactly "cpu", and then opens no device.
    for (const char* value : {"CPU", "gpu", "cpu ", ""}) {
        setenv("KESTRELCAPTURE_EXPORT_RENDERER", value, 1);
        EXPECT_FALSE(make().forceCpuRenderer) << value;
    }
    setenv("KESTRELCAPTURE_EXPORT_RENDERER", "cpu", 1);
    c = make();
    EXPECT_TRUE(c.forceCpuRenderer);
    EXPECT_FALSE(c.gpuDevice);
    unsetenv("KESTRELCAPTURE_EXPORT_RENDERER");
}

TEST(RecordingStudioExporterRulesTest, AReframedExportFillsItsShapeWithTheRecordingUndistorted)
{
    auto track = ReframeTrack::make(ExportAspectPreset::vertical9x16, zoom::ViewportTimeline::empty(), nullptr,
                                    {1920, 1080}, 5);
    ASSERT_TRUE(track);
    RecordingStudioExporter::Configuration config;
    config.viewport = render::makeFrameViewport(std::make_shared<const zoom::ViewportTimeline>(), std::move(track));
    RecordingClipTimeline timeline;
    timeline.segments = {RecordingClipSegment::make(0, 5)};
    config.fitContentAspect = 1.0;  // the reframing wins over a fitted aspect
    const auto c = RecordingStudioExporter::compositorConfiguration(config, timeline, false, {1080, 1920}, 30, false);
    ASSERT_TRUE(c.layoutInputs.contentAspect);
    EXPECT_DOUBLE_EQ(*c.layoutInputs.contentAspect, 1920.0 / 1080.0);
    EXPECT_EQ(c.layoutInputs.contentMode, RecordingStudioLayout::ContentMode::fill);
    // The card keeps the tall shape; the recording covers it at its own aspect, not squeezed
    // into the card, so the reframing's window is what shows.
    const RecordingStudioLayout layout = RecordingStudioLayout::make(config.style, QSizeF(1080, 1920), c.layoutInputs);
    EXPECT_LT(layout.cardRect.width(), layout.cardRect.height());
    EXPECT_NEAR(layout.contentFillSize.width() / layout.contentFillSize.height(), 1920.0 / 1080.0, 1e-9);
    EXPECT_NEAR(layout.contentFillSize.height(), layout.cardRect.height(), 1e-9);
}

TEST(RecordingStudioExporterRulesTest, ConfigurationAndFrameCount)
{
    RecordingStudioExporter::Configuration config;
    config.style.hidesCursor = true;
    config.pointerTimeline = std::make_shared<recorder::PointerTimeline>();
    config.audioReplacementStart = -2;
    auto normalized = config.normalized();
    EXPECT_FALSE(normalized.pointerTimeline);
    EXPECT_EQ(normalized.audioReplacementStart, 0);
    config.audioReplacementStart = INFINITY;
    EXPECT_EQ(config.normalized().audioReplacementStart, 0);

    EXPECT_EQ(RecordingStudioExporter::frameCount(1.25, 30), 38);
    EXPECT_EQ(RecordingStudioExporter::frameCount(1.25, 60), 75);
    EXPECT_EQ(RecordingStudioExporter::frameCount(0.001, 60), 1);

    using E = RecordingStudioExportError;
    EXPECT_EQ(describe(E{Kind::writerFailed, {}, {}}), "Writing the exported video failed.");
    EXPECT_EQ(describe(E{Kind::noVideoTrack, {}, {}}), "The recording has no video track.");
}

}  // namespace
}  // namespace studio
