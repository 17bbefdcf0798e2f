#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "platform/MovieRemuxer.h"
#include "platform/SpeechRecognizer.h"

namespace foundation {
class MainThreadPoster;
class Scheduler;
}  // namespace foundation

namespace platform {

class AudioFileWriterFactory;
class AudioOutput;
class AudioTranscoder;
class CameraCapture;
class CompositionReading;
class MovieAssetProbe;
class MoviePlayer;
class MovieReader;
class MovieSoundReader;
class MovieWriterFactory;

// What the movie module (FFmpeg: reading, playing, writing, remuxing, the camera) offers the
// program: one table, returned by the module's entry function and alive until the process
// ends. Each factory makes a new, independent object.
class MoviesBackend {
public:
    using OutputFactory = std::function<std::unique_ptr<AudioOutput>()>;

    [[nodiscard]] virtual std::unique_ptr<MovieReader> movieReader() const = 0;
    [[nodiscard]] virtual std::unique_ptr<MovieSoundReader> movieSoundReader() const = 0;
    [[nodiscard]] virtual std::unique_ptr<MovieWriterFactory> movieWriters() const = 0;
    [[nodiscard]] virtual std::unique_ptr<AudioFileWriterFactory> audioFileWriters() const = 0;
    [[nodiscard]] virtual std::unique_ptr<AudioTranscoder> audioTranscoder() const = 0;
    [[nodiscard]] virtual std::unique_ptr<MovieAssetProbe> assetProbe() const = 0;
    // `decoderThreads` as FfmpegCompositionReading takes it (0: its own choice).
    [[nodiscard]] virtual std::unique_ptr<CompositionReading> compositionReading(int decoderThreads) const = 0;
    [[nodiscard]] virtual std::unique_ptr<MoviePlayer> moviePlayer(foundation::MainThreadPoster& poster,
                                                                   foundation::Scheduler& scheduler,
                                                                   OutputFactory makeOutput) const = 0;
    [[nodiscard]] virtual std::unique_ptr<CameraCapture> camera() const = 0;
    [[nodiscard]] virtual std::expected<void, MovieRemuxError> remuxMovie(
        const std::filesystem::path& source, const std::filesystem::path& destination, MovieContainerType container,
        const std::function<bool()>& isCancelled) const = 0;
    [[nodiscard]] virtual std::expected<void, MovieRemuxError> replaceMovieSound(
        const std::filesystem::path& movie, const std::filesystem::path& sound,
        const std::filesystem::path& destination) const = 0;
    [[nodiscard]] virtual std::expected<void, MovieRemuxError> setMovieCover(
        const std::filesystem::path& movie, const QImage& cover,
        const std::filesystem::path& destination) const = 0;
    [[nodiscard]] virtual std::expected<NarrationFile, NarrationError> extractNarration(
        const std::filesystem::path& movie, const std::filesystem::path& destination) const = 0;
    [[nodiscard]] virtual std::expected<void, NarrationError> readSpeechSamples(
        const std::filesystem::path& file, const SpeechAudio::Take& take,
        const SpeechRecognizer::CancelCheck& isCancelled) const = 0;

protected:
    ~MoviesBackend() = default;  // the module owns its table
};

}  // namespace platform
