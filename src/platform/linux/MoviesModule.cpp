// The movie module (kestrelcapture-movies.so): FFmpeg's readers, players and writers, the
// remuxer, the narration reader and the camera, behind one table.
#include "platform/linux/MoviesBackend.h"

#include "platform/AudioOutput.h"
#include "platform/linux/FfmpegAudioFileWriter.h"
#include "platform/linux/FfmpegAudioTranscoder.h"
#include "platform/linux/FfmpegCameraCapture.h"
#include "platform/linux/FfmpegCompositionReading.h"
#include "platform/linux/FfmpegMovieAssetProbe.h"
#include "platform/linux/FfmpegMoviePlayer.h"
#include "platform/linux/FfmpegMovieReader.h"
#include "platform/linux/FfmpegMovieSoundReader.h"
#include "platform/linux/FfmpegMovieRemuxer.h"
#include "platform/linux/FfmpegMovieWriter.h"
#include "platform/linux/FfmpegNarration.h"

namespace platform {

namespace {

class FfmpegMovies final : public MoviesBackend {
public:
    std::unique_ptr<MovieReader> movieReader() const override { return std::make_unique<FfmpegMovieReader>(); }
    std::unique_ptr<MovieSoundReader> movieSoundReader() const override {
        return std::make_unique<FfmpegMovieSoundReader>();
    }
    std::unique_ptr<MovieWriterFactory> movieWriters() const override {
        return std::make_unique<FfmpegMovieWriterFactory>();
    }
    std::unique_ptr<AudioFileWriterFactory> audioFileWriters() const override {
        return std::make_unique<FfmpegAudioFileWriterFactory>();
    }
    std::unique_ptr<AudioTranscoder> audioTranscoder() const override {
        return std::make_unique<FfmpegAudioTranscoder>();
    }
    std::unique_ptr<MovieAssetProbe> assetProbe() const override { return std::make_unique<FfmpegMovieAssetProbe>(); }
    std::unique_ptr<CompositionReading> compositionReading(int decoderThreads) const override {
        return std::make_unique<FfmpegCompositionReading>(decoderThreads);
    }
    std::unique_ptr<MoviePlayer> moviePlayer(foundation::MainThreadPoster& poster, foundation::Scheduler& scheduler,
                                             OutputFactory makeOutput) const override {
        return std::make_unique<FfmpegMoviePlayer>(poster, scheduler, std::move(makeOutput),
                                                   FfmpegMoviePlayer::Options{});
    }
    std::unique_ptr<CameraCapture> camera() const override {
        return std::make_unique<FfmpegCameraCapture>(isTestPatternCameraEnabled());
    }
    std::expected<void, MovieRemuxError> remuxMovie(const std::filesystem::path& source,
                                                    const std::filesystem::path& destination,
                                                    MovieContainerType container,
                                                    const std::function<bool()>& isCancelled) const override {
        return ffmpegRemuxMovie(source, destination, container, isCancelled);
    }
    std::expected<void, MovieRemuxError> replaceMovieSound(const std::filesystem::path& movie,
                                                           const std::filesystem::path& sound,
                                                           const std::filesystem::path& destination) const override {
        return ffmpegReplaceMovieSound(movie, sound, destination);
    }
    std::expected<void, MovieRemuxError> setMovieCover(const std::filesystem::path& movie, const QImage& cover,
                                                       const std::filesystem::path& destination) const override {
        return ffmpegSetMovieCover(movie, cover, destination);
    }
    std::expected<NarrationFile, NarrationError> extractNarration(
        const std::filesystem::path& movie, const std::filesystem::path& destination) const override {
        return ffmpegExtractNarration(movie, destination);
    }
    std::expected<void, NarrationError> readSpeechSamples(const std::filesystem::path& file,
                                                          const SpeechAudio::Take& take,
                                                          const SpeechRecognizer::CancelCheck& isCancelled) const override {
        return ffmpegReadSpeechSamples(file, take, isCancelled);
    }
};

}  // namespace

}  // namespace platform

extern "C" __attribute__((visibility("default"))) void* kestrelcapture_movies_backend() {
    static platform::FfmpegMovies movies;
    return static_cast<platform::MoviesBackend*>(&movies);
}
