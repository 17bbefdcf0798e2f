// Movies written by the FFmpeg backend, read back by the program's own reader and by ffprobe
// (part of every build machine's set-up, scripts/install-deps.sh).
#include "platform/linux/FfmpegMovieWriter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/linux/FfmpegMovieReader.h"
#include "support/WaitUntil.h"

namespace platform {
namespace {

constexpr double kFrame = 1.0 / 60.0;

std::string run(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char chunk[4096];
    while (std::size_t n = fread(chunk, 1, sizeof chunk, pipe)) output.append(chunk, n);
    pclose(pipe);
    return output;
}

// One line per stream: "codec_name,width,height,channels,nb_read_frames".
std::string streams(const std::filesystem::path& file)
{
    return run("ffprobe -v error -count_frames -show_entries "
               "stream=codec_name,width,height,channels,nb_read_frames -of csv=p=0 '" +
               file.string() + "'");
}

// Where the top-level boxes of a given type start.
std::vector<std::uint64_t> boxOffsets(const std::filesystem::path& file, std::string_view type)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint64_t> offsets;
    std::uint64_t at = 0;
    while (true) {
        unsigned char header[8];
        if (!in.read(reinterpret_cast<char*>(header), 8)) break;
        std::uint64_t size = std::uint64_t(header[0]) << 24 | header[1] << 16 | header[2] << 8 | header[3];
        if (std::string_view(reinterpret_cast<char*>(header + 4), 4) == type) offsets.push_back(at);
        if (size < 8) break;
        at += size;
        in.seekg(std::streamoff(size - 8), std::ios::cur);
    }
    return offsets;
}

int countBoxes(const std::filesystem::path& file, std::string_view type)
{
    return int(boxOffsets(file, type).size());
}

// A frame that differs from the one before everywhere, so the encoder has work to do.
QImage pattern(int width, int height, int index)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgb((x * 7 + index * 13) & 255, (y * 5 + x * index) & 255, (x ^ y ^ index) & 255);
    }
    return image;
}

std::vector<float> toneBuffer(int channels, int firstSample, int frames)
{
    std::vector<float> samples(std::size_t(channels * frames));
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[std::size_t(i * channels + c)] =
                0.3f * float(std::sin(2 * M_PI * 440 * (firstSample + i) / 48000.0));
    return samples;
}

MovieWriterSettings settingsFor(const std::filesystem::path& file, int width, int height)
{
    MovieWriterSettings settings;
    settings.file = file;
    settings.width = width;
    settings.height = height;
    settings.videoBitRate = 30'000'000;
    settings.audioTracks = {{48000, 2, 192000}, {48000, 1, 128000}};
    return settings;
}

// Writes `seconds` of 60 fps frames and 10 ms sound buffers on both tracks, waiting for a
// busy encoder rather than dropping (the recorder drops; here every frame must arrive).
void feed(MovieWriter& writer, int width, int height, double seconds)
{
    const int frames = int(std::lround(seconds * 60));
    int sample = 0;
    for (int i = 0; i < frames; ++i) {
        while (!writer.isReadyForVideo() && !writer.failure()) std::this_thread::yield();
        if (writer.failure()) return;
        (void)writer.appendVideo(pattern(width, height, i), i * kFrame);
        while (sample < int((i + 1) * kFrame * 48000)) {
            (void)writer.appendAudio(0, toneBuffer(2, sample, 480), sample / 48000.0);
            (void)writer.appendAudio(1, toneBuffer(1, sample, 480), sample / 48000.0);
            sample += 480;
        }
    }
}

class FfmpegMovieWriterTest : public ::testing::Test {
protected:
    std::filesystem::path file(const char* name) const
    {
        return std::filesystem::path(m_folder.path().toStdString()) / name;
    }
    // 320 x 240, `seconds` of frames and sound, finished.
    static void writeWhole(const std::filesystem::path& movie, double seconds)
    {
        FfmpegMovieWriterFactory factory;
        auto writer = factory.create(settingsFor(movie, 320, 240));
        ASSERT_TRUE(writer);
        feed(**writer, 320, 240, seconds);
        ASSERT_TRUE((*writer)->finish(seconds));
    }

private:
    QTemporaryDir m_folder;
};

TEST_F(FfmpegMovieWriterTest, WritesH264AndTwoAacTracksInFragments)
{
    const auto movie = file("screen.mov");
    ASSERT_NO_FATAL_FAILURE(writeWhole(movie, 5));

    const std::string tracks = streams(movie);
    EXPECT_EQ(tracks.substr(0, tracks.find("aac")), "h264,320,240,300\n");
    EXPECT_NE(tracks.find("\naac,2,"), std::string::npos);
    EXPECT_NE(tracks.find("\naac,1,"), std::string::npos);
    const auto info = FfmpegMovieReader().probe(movie);
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->hasVideo);
    EXPECT_TRUE(info->hasAudio);
    ASSERT_TRUE(info->duration);
    EXPECT_NEAR(*info->duration, 5.0, kFrame);
    // Key frames every second, fragments cut at the first one at least 2 s on: 0, 2 and 4 s.
    EXPECT_EQ(countBoxes(movie, "moof"), 3);
}

TEST_F(FfmpegMovieWriterTest, StillEndLastsUntilTheEndAndOddSidesAreCut)
{
    const auto movie = file("odd.mov");
    FfmpegMovieWriterFactory factory;
    auto settings = settingsFor(movie, 101, 61);
    settings.audioTracks.clear();
    auto writer = factory.create(settings);
    ASSERT_TRUE(writer);
    for (int i = 0; i < 30; ++i) {
        while (!(*writer)->isReadyForVideo()) std::this_thread::yield();
        ASSERT_TRUE((*writer)->appendVideo(pattern(101, 61, i), i * kFrame));
    }
    while (!(*writer)->isReadyForVideo()) std::this_thread::yield();
    ASSERT_TRUE((*writer)->appendVideo(pattern(101, 61, 30), 2.0));  // repeated end frame
    ASSERT_TRUE((*writer)->finish(2.0));
    writer->reset();
    EXPECT_EQ(streams(movie), "h264,100,60,31\n");
    const auto info = FfmpegMovieReader().probe(movie);
    ASSERT_TRUE(info && info->duration);
    EXPECT_NEAR(*info->duration, 2.0 + kFrame, kFrame);
}

TEST_F(FfmpegMovieWriterTest, KilledWriterLeavesTheFragmentsWrittenReadable)
{
    const auto movie = file("killed.mov");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FfmpegMovieWriterFactory factory;
        auto writer = factory.create(settingsFor(movie, 320, 240));
        if (!writer) _exit(2);
        feed(**writer, 320, 240, 3.5);
        // Wait until the encoder has taken every frame, then die without finishing.
        while (!(*writer)->isReadyForVideo()) std::this_thread::yield();
        kill(getpid(), SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    const auto info = FfmpegMovieReader().probe(movie);
    ASSERT_TRUE(info);
    ASSERT_TRUE(info->duration);
    EXPECT_GE(*info->duration, 2.0 - kFrame);  // at least the first fragment
}

// Each decoded video frame's time and whether it is a key frame.
struct ShownFrame {
    double time = 0;
    bool key = false;
};
std::vector<ShownFrame> videoFrames(const std::filesystem::path& file)
{
    std::vector<ShownFrame> frames;
    const std::string lines = run("ffprobe -v error -select_streams v:0 -show_entries frame=pts_time,key_frame "
                                  "-of csv=p=0 '" + file.string() + "'");
    std::size_t at = 0;
    while (at < lines.size()) {
        const std::size_t end = std::min(lines.find('\n', at), lines.size());
        const std::string line = lines.substr(at, end - at);
        at = end + 1;
        const auto comma = line.find(',');
        if (comma == std::string::npos) continue;
        frames.push_back({std::stod(line.substr(comma + 1)), line.substr(0, comma) == "1"});
    }
    return frames;
}

TEST_F(FfmpegMovieWriterTest, PauseWritesEverythingOutAndTheMovieGoesOnAfterIt)
{
    const auto movie = file("paused.mov");
    const auto copy = file("as-killed.mov");
    FfmpegMovieWriterFactory factory;
    auto made = factory.create(settingsFor(movie, 320, 240));
    ASSERT_TRUE(made);
    MovieWriter& writer = **made;
    // 1.5 s, short of a whole fragment, then the pause; the frame grabbed just before the
    // pause is appended after it, as the grabbing thread can.
    constexpr int kBeforePause = 90;
    feed(writer, 320, 240, (kBeforePause - 1) * kFrame);
    writer.flushAtPause(kBeforePause * kFrame);
    writer.flushAtPause(kBeforePause * kFrame);  // paused again before another frame came
    while (!writer.isReadyForVideo()) std::this_thread::yield();
    ASSERT_TRUE(writer.appendVideo(pattern(320, 240, kBeforePause - 1), (kBeforePause - 1) * kFrame));

    // The file as a program killed now would leave it holds every frame before the pause
    // but the late one, and lasts until the pause.
    std::vector<ShownFrame> kept;
    testing_support::waitUntil(
        [&] {
            std::filesystem::copy_file(movie, copy, std::filesystem::copy_options::overwrite_existing);
            kept = videoFrames(copy);
            return kept.size() >= kBeforePause - 1;
        },
        std::chrono::seconds(20));
    ASSERT_EQ(kept.size(), std::size_t(kBeforePause - 1));
    EXPECT_NEAR(kept.back().time, (kBeforePause - 2) * kFrame, 1e-3);
    const auto info = FfmpegMovieReader().probe(copy);
    ASSERT_TRUE(info && info->duration);
    EXPECT_NEAR(*info->duration, kBeforePause * kFrame, 1e-3);
    EXPECT_EQ(run("ffmpeg -nostdin -v error -i '" + copy.string() + "' -f null - 2>&1"), "");
    // The sound too, but for the little its encoder holds back (two of its frames at most).
    const std::string pcm =
        run("ffmpeg -nostdin -v error -i '" + copy.string() + "' -map 0:a:0 -f f32le -ac 1 -ar 48000 -");
    EXPECT_GE(double(pcm.size() / sizeof(float)) / 48000.0, (kBeforePause - 1) * kFrame - 0.07);

    // After the resume the screen holds still for a quarter of a second, then changes every
    // frame: the movie goes on with every frame at its own time, the pause cut out.
    constexpr int kAfterResume = kBeforePause + 15;
    int sample = int(kBeforePause * kFrame * 48000);
    for (int i = kAfterResume; i < 210; ++i) {
        while (!writer.isReadyForVideo()) std::this_thread::yield();
        ASSERT_TRUE(writer.appendVideo(pattern(320, 240, i), i * kFrame));
        for (; sample < int((i + 1) * kFrame * 48000); sample += 480) {
            ASSERT_TRUE(writer.appendAudio(0, toneBuffer(2, sample, 480), sample / 48000.0));
            ASSERT_TRUE(writer.appendAudio(1, toneBuffer(1, sample, 480), sample / 48000.0));
        }
    }
    ASSERT_TRUE(writer.finish(210 * kFrame));
    made->reset();
    EXPECT_EQ(run("ffmpeg -nostdin -v error -i '" + movie.string() + "' -f null - 2>&1"), "");
    const std::vector<ShownFrame> frames = videoFrames(movie);
    ASSERT_EQ(frames.size(), std::size_t(210 - (kAfterResume - kBeforePause)));
    for (std::size_t n = 0; n < frames.size(); ++n) {
        const int shown = n < kBeforePause ? int(n) : int(n) + kAfterResume - kBeforePause;
        EXPECT_NEAR(frames[n].time, shown * kFrame, 1e-3) << n;
    }
    // The late frame starts a new fragment with a key frame; no key frame after it comes 2 s
    // on, so it is the last.
    EXPECT_TRUE(frames[kBeforePause - 1].key);
    EXPECT_EQ(countBoxes(movie, "moof"), 2);
    const auto whole = FfmpegMovieReader().probe(movie);
    ASSERT_TRUE(whole && whole->duration);
    EXPECT_NEAR(*whole->duration, 210 * kFrame, kFrame);
    // A seek lands on the frame shown then, on either side of the pause.
    for (const int shown : {kBeforePause - 10, kAfterResume + 20}) {
        auto decoder = FfmpegMovieReader().openFrameDecoder(movie, {.startTime = shown * kFrame + 0.002});
        ASSERT_TRUE(decoder);
        const auto frame = (*decoder)->nextFrame();
        ASSERT_TRUE(frame && *frame);
        EXPECT_NEAR((*frame)->presentationTime, shown * kFrame, 1e-3) << shown;
    }
    // The sound plays on at its times too.
    const std::string sound =
        run("ffmpeg -nostdin -v error -i '" + movie.string() + "' -map 0:a:0 -f f32le -ac 1 -ar 48000 -");
    EXPECT_NEAR(double(sound.size() / sizeof(float)) / 48000.0, 210 * kFrame, 0.01);
}

TEST_F(FfmpegMovieWriterTest, FullDiskFailsOnceAndKeepsWhatWasWritten)
{
    // The same movie written whole shows where its fragments start: 0, 2 and 4 s.
    const auto whole = file("whole.mov");
    ASSERT_NO_FATAL_FAILURE(writeWhole(whole, 5));
    const std::vector<std::uint64_t> fragments = boxOffsets(whole, "moof");
    ASSERT_EQ(fragments.size(), 3u);

    const auto movie = file("full.mov");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A file size limit stands in for a full disk: writes past it fail, the one that
        // reaches it only in part. Here it falls inside the second fragment.
        signal(SIGXFSZ, SIG_IGN);
        const rlim_t size = (fragments[1] + fragments[2]) / 2;
        const rlimit limit{size, size};
        setrlimit(RLIMIT_FSIZE, &limit);
        FfmpegMovieWriterFactory factory;
        auto writer = factory.create(settingsFor(movie, 320, 240));
        if (!writer) _exit(2);
        feed(**writer, 320, 240, 5);
        const auto failure = (*writer)->failure();
        const auto finished = (*writer)->finish(5.0);
        const auto kept = (*writer)->keptDuration();
        const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &none);
        std::ofstream(movie.string() + ".kept") << (kept ? *kept : -1.0);
        _exit(failure == MovieWriteError::DiskFull && !finished &&
                      finished.error() == MovieWriteError::DiskFull
                  ? 0
                  : 3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The fragment the disk took in part is cut off: the movie is its first fragment, decodes
    // to its end without a word, and lasts what the writer says it kept.
    EXPECT_EQ(std::filesystem::file_size(movie), fragments[1]);
    EXPECT_EQ(run("ffmpeg -nostdin -v error -i '" + movie.string() + "' -f null - 2>&1"), "");
    double kept = -1;
    std::ifstream(movie.string() + ".kept") >> kept;
    EXPECT_NEAR(kept, 2.0, kFrame);
    const auto info = FfmpegMovieReader().probe(movie);
    ASSERT_TRUE(info && info->duration);
    EXPECT_TRUE(info->hasVideo);
    EXPECT_NEAR(*info->duration, kept, 2 * kFrame);
}

TEST_F(FfmpegMovieWriterTest, SoundPlaysAtItsTimesDespiteGapsAndEncoderPriming)
{
    const auto movie = file("sync.mov");
    FfmpegMovieWriterFactory factory;
    auto settings = settingsFor(movie, 64, 64);
    settings.audioTracks = {{48000, 1, 128000}};
    auto writer = factory.create(settings);
    ASSERT_TRUE(writer);
    for (int i = 0; i < 120; ++i) {
        while (!(*writer)->isReadyForVideo()) std::this_thread::yield();
        ASSERT_TRUE((*writer)->appendVideo(pattern(64, 64, i), i * kFrame));
    }
    // Sound from 0.3 s (a gap to fill), a click at 1.0 s, and a buffer stamped 50 ms early
    // that overlaps what was placed (its overlap is dropped).
    std::vector<float> quiet(48000 * 7 / 10, 0.0f);
    ASSERT_TRUE((*writer)->appendAudio(0, quiet, 0.3));
    std::vector<float> click(9600, 0.0f);
    std::fill(click.begin() + 2400, click.begin() + 2448, 0.8f);
    ASSERT_TRUE((*writer)->appendAudio(0, click, 0.95));
    ASSERT_TRUE((*writer)->finish(2.0));
    writer->reset();

    const std::string pcm = run("ffmpeg -v error -i '" + movie.string() +
                                "' -map 0:a:0 -f f32le -ac 1 -ar 48000 -");
    const auto* samples = reinterpret_cast<const float*>(pcm.data());
    const std::size_t count = pcm.size() / sizeof(float);
    std::size_t first = 0;
    while (first < count && std::fabs(samples[first]) < 0.3f) ++first;
    ASSERT_LT(first, count);
    // The click was heard at 0.95 + 2400 / 48000 = 1.0 s.
    EXPECT_NEAR(double(first) / 48000.0, 1.0, 0.003);
    EXPECT_NEAR(double(count) / 48000.0, 1.15, 0.003);  // the sound ends where it stopped
}

TEST_F(FfmpegMovieWriterTest, AnExportToldWhatRepeatsEncodesTheFramesItWasGiven)
{
    // Frames whose outside stays the same, told so (by key), come out exactly as the same
    // frames appended whole; a frame told nothing, and another backdrop, in between.
    const int width = 160, height = 96;
    const QRect changing(40, 23, 71, 41);  // odd sides: the converted area is widened
    const auto frame = [&](int index, int backdrop) {
        QImage image = pattern(width, height, backdrop);
        QPainter painter(&image);
        painter.fillRect(changing, QColor(40, 90, 200));
        painter.fillRect(QRect(changing.left() + index, changing.top() + index / 2, 9, 9), QColor(250, 240, 30));
        return image;
    };
    struct Step {
        int backdrop;
        std::uint64_t key;
    };
    std::vector<Step> steps;
    for (int i = 0; i < 30; ++i) steps.push_back({1, 1});
    steps[12] = {1, 0};
    for (int i = 18; i < 24; ++i) steps[std::size_t(i)] = {2, 2};
    const auto write = [&](const std::filesystem::path& movie, bool toldWhatRepeats) {
        auto settings = settingsFor(movie, width, height);
        settings.audioTracks.clear();
        settings.exportEncoding = MovieExportEncoding{};
        auto writer = FfmpegMovieWriterFactory().create(settings);
        ASSERT_TRUE(writer);
        for (std::size_t i = 0; i < steps.size(); ++i) {
            while (!(*writer)->isReadyForVideo()) std::this_thread::yield();
            const QImage picture = frame(int(i), steps[i].backdrop);
            const auto appended = toldWhatRepeats
                                      ? (*writer)->appendRepeatingVideo(picture, double(i) * kFrame,
                                                                        {steps[i].key, changing})
                                      : (*writer)->appendVideo(picture, double(i) * kFrame);
            ASSERT_TRUE(appended);
        }
        ASSERT_TRUE((*writer)->finish(std::nullopt));
    };
    write(file("whole.mov"), false);
    write(file("repeating.mov"), true);
    const auto frameSums = [](const std::filesystem::path& movie) {
        return run("ffmpeg -v error -i '" + movie.string() + "' -map 0:v -f framemd5 - | grep -v '^#'");
    };
    const std::string whole = frameSums(file("whole.mov"));
    EXPECT_EQ(std::count(whole.begin(), whole.end(), '\n'), 30);
    EXPECT_EQ(frameSums(file("repeating.mov")), whole);
}

TEST_F(FfmpegMovieWriterTest, MissingFolderCannotBeCreated)
{
    FfmpegMovieWriterFactory factory;
    const auto writer = factory.create(settingsFor(file("absent/screen.mov"), 64, 64));
    ASSERT_FALSE(writer);
    EXPECT_EQ(writer.error(), MovieWriteError::CannotCreate);
}

}  // namespace
}  // namespace platform
