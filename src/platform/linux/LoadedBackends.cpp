#include "platform/linux/LoadedBackends.h"

#include <functional>
#include <mutex>

#include <QMetaObject>
#include <QObject>

#include "foundation/BackgroundTask.h"
#include "platform/AudioFileWriter.h"
#include "platform/AudioTranscoder.h"
#include "platform/CameraCapture.h"
#include "platform/CompositionReading.h"
#include "platform/FaceDetector.h"
#include "platform/ImageAnalysis.h"
#include "platform/MovieAssetProbe.h"
#include "platform/MovieReader.h"
#include "platform/MovieRemuxer.h"
#include "platform/MovieSoundReader.h"
#include "platform/MovieWriter.h"
#include "platform/PdfPages.h"
#include "platform/PersonCutout.h"
#include "platform/SpeechRecognizer.h"
#include "platform/TextRecognizer.h"
#include "platform/linux/MoviesBackend.h"
#include "platform/linux/PictureBackends.h"
#include "platform/linux/RecognitionBackend.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

template <class Table>
std::expected<const Table*, BackendModuleError> tableOf(const BackendModuleName& module) {
    auto table = BackendModules::shared().table(module);
    if (!table) return std::unexpected(table.error());
    return static_cast<const Table*>(*table);
}

// One service made by its module on first use; null for good when the module is missing.
template <class Interface>
class Loaded {
public:
    using Make = std::function<std::unique_ptr<Interface>()>;
    explicit Loaded(Make make) : m_make(std::move(make)) {}

    Interface* get() const {
        std::call_once(m_once, [this] { m_real = m_make(); });
        return m_real.get();
    }

private:
    Make m_make;
    mutable std::once_flag m_once;
    mutable std::unique_ptr<Interface> m_real;
};

template <class Interface, class Table>
Loaded<Interface> loadedFrom(std::expected<const Table*, BackendModuleError> (*table)(),
                             std::unique_ptr<Interface> (Table::*make)() const) {
    return Loaded<Interface>([table, make]() -> std::unique_ptr<Interface> {
        auto loaded = table();
        if (!loaded) return nullptr;
        return ((*loaded)->*make)();
    });
}

class LoadedMovieReader final : public MovieReader {
public:
    std::expected<MovieInfo, MovieError> probe(const fs::path& file) const override {
        if (auto* real = m_real.get()) return real->probe(file);
        return std::unexpected(MovieError::Unreadable);
    }
    std::expected<QImage, MovieError> firstFrame(const fs::path& file, int maxPixelSize,
                                                 const CancelCheck& isCancelled) const override {
        if (auto* real = m_real.get()) return real->firstFrame(file, maxPixelSize, isCancelled);
        return std::unexpected(MovieError::Unreadable);
    }
    std::expected<std::unique_ptr<MovieFrameDecoder>, MovieError> openFrameDecoder(
        const fs::path& file, FrameDecoderOptions options, CancelCheck isCancelled) const override {
        if (auto* real = m_real.get()) return real->openFrameDecoder(file, options, std::move(isCancelled));
        return std::unexpected(MovieError::Unreadable);
    }

private:
    Loaded<MovieReader> m_real = loadedFrom(&moviesBackend, &MoviesBackend::movieReader);
};

class LoadedMovieSoundReader final : public MovieSoundReader {
public:
    std::expected<void, MovieError> readMixedSound(const fs::path& file, int sampleRate, int channels,
                                                   const Consumer& consume, Tracks tracks) const override {
        if (auto* real = m_real.get()) return real->readMixedSound(file, sampleRate, channels, consume, tracks);
        return std::unexpected(MovieError::Unreadable);
    }

private:
    Loaded<MovieSoundReader> m_real = loadedFrom(&moviesBackend, &MoviesBackend::movieSoundReader);
};

class LoadedMovieWriters final : public MovieWriterFactory {
public:
    std::expected<std::unique_ptr<MovieWriter>, MovieWriteError> create(const MovieWriterSettings& settings) override {
        if (auto* real = m_real.get()) return real->create(settings);
        return std::unexpected(MovieWriteError::EncoderUnavailable);
    }

private:
    Loaded<MovieWriterFactory> m_real = loadedFrom(&moviesBackend, &MoviesBackend::movieWriters);
};

class LoadedAudioFileWriters final : public AudioFileWriterFactory {
public:
    std::expected<std::unique_ptr<AudioFileWriter>, MovieWriteError> create(const AudioFileSettings& settings) override {
        if (auto* real = m_real.get()) return real->create(settings);
        return std::unexpected(MovieWriteError::EncoderUnavailable);
    }

private:
    Loaded<AudioFileWriterFactory> m_real = loadedFrom(&moviesBackend, &MoviesBackend::audioFileWriters);
};

class LoadedAudioTranscoder final : public AudioTranscoder {
public:
    std::expected<void, AudioTranscodeError> transcodeToM4a(const fs::path& source, const fs::path& destination,
                                                            const foundation::CancellationToken& token) const override {
        if (auto* real = m_real.get()) return real->transcodeToM4a(source, destination, token);
        return std::unexpected(AudioTranscodeError::EncoderUnavailable);
    }

private:
    Loaded<AudioTranscoder> m_real = loadedFrom(&moviesBackend, &MoviesBackend::audioTranscoder);
};

class LoadedAssetProbe final : public MovieAssetProbe {
public:
    std::expected<MovieAssetFacts, MovieError> probeAsset(const fs::path& file) const override {
        if (auto* real = m_real.get()) return real->probeAsset(file);
        return std::unexpected(MovieError::Unreadable);
    }

private:
    Loaded<MovieAssetProbe> m_real = loadedFrom(&moviesBackend, &MoviesBackend::assetProbe);
};

class LoadedCompositionReading final : public CompositionReading {
public:
    std::expected<MovieAsset, MovieError> loadAsset(const fs::path& file) const override {
        if (auto* real = m_real.get()) return real->loadAsset(file);
        return std::unexpected(MovieError::Unreadable);
    }
    std::expected<double, MovieError> duration(const fs::path& file) const override {
        if (auto* real = m_real.get()) return real->duration(file);
        return std::unexpected(MovieError::Unreadable);
    }
    std::unique_ptr<CompositionPictureReader> openPictures(const PlayerItem& item,
                                                           FramePixelLayout layout) const override {
        if (auto* real = m_real.get()) return real->openPictures(item, layout);
        return nullptr;
    }
    std::unique_ptr<CompositionSoundReader> openSound(const PlayerItem& item) const override {
        if (auto* real = m_real.get()) return real->openSound(item);
        return nullptr;
    }

private:
    Loaded<CompositionReading> m_real{[]() -> std::unique_ptr<CompositionReading> {
        auto movies = moviesBackend();
        if (!movies) return nullptr;
        return (*movies)->compositionReading(0);
    }};
};

class LoadedTextRecognizer final : public TextRecognizer {
public:
    using TextRecognizer::recognize;

    Result recognize(const QImage& image, const QRect& region,
                     const foundation::CancellationToken& cancellation) override {
        if (auto* real = m_real.get()) return real->recognize(image, region, cancellation);
        return std::unexpected(TextRecognitionError::EngineUnavailable);
    }
    void recognizeAsync(QImage image, QRect region, QObject* context, Completion done) override {
        if (auto* real = m_real.get()) return real->recognizeAsync(std::move(image), region, context, std::move(done));
        // Answered later, as a recognition would be, never from inside the call.
        QMetaObject::invokeMethod(
            context, [done = std::move(done)] { done(std::unexpected(TextRecognitionError::EngineUnavailable)); },
            Qt::QueuedConnection);
    }

private:
    Loaded<TextRecognizer> m_real = loadedFrom(&textBackend, &TextBackend::textRecognizer);
};

class LoadedFaceDetector final : public FaceDetector {
public:
    std::vector<QRectF> detectFaces(const QImage& image, const foundation::CancellationToken& cancellation) override {
        if (auto* real = m_real.get()) return real->detectFaces(image, cancellation);
        return {};
    }

private:
    Loaded<FaceDetector> m_real = loadedFrom(&facesBackend, &FacesBackend::faceDetector);
};

class LoadedImageAnalysis final : public ImageAnalysis {
public:
    std::optional<QImage> personMask(const QImage& image, PersonSegmentationQuality quality) override {
        if (auto* real = m_real.get()) return real->personMask(image, quality);
        return std::nullopt;
    }
    PictureSaliency saliency(const QImage& image) override {
        if (auto* real = m_real.get()) return real->saliency(image);
        return {};
    }

private:
    Loaded<ImageAnalysis> m_real = loadedFrom(&facesBackend, &FacesBackend::imageAnalysis);
};

}  // namespace

std::expected<const MoviesBackend*, BackendModuleError> moviesBackend() { return tableOf<MoviesBackend>(kMoviesModule); }
std::expected<const TextBackend*, BackendModuleError> textBackend() { return tableOf<TextBackend>(kTextModule); }
std::expected<const FacesBackend*, BackendModuleError> facesBackend() { return tableOf<FacesBackend>(kFacesModule); }
std::expected<const HeifBackend*, BackendModuleError> heifBackend() { return tableOf<HeifBackend>(kHeifModule); }
std::expected<const PdfBackend*, BackendModuleError> pdfBackend() { return tableOf<PdfBackend>(kPdfModule); }

std::unique_ptr<MovieReader> makeLoadedMovieReader() { return std::make_unique<LoadedMovieReader>(); }
std::unique_ptr<MovieSoundReader> makeLoadedMovieSoundReader() { return std::make_unique<LoadedMovieSoundReader>(); }
std::unique_ptr<MovieWriterFactory> makeLoadedMovieWriters() { return std::make_unique<LoadedMovieWriters>(); }
std::unique_ptr<AudioFileWriterFactory> makeLoadedAudioFileWriters() { return std::make_unique<LoadedAudioFileWriters>(); }
std::unique_ptr<AudioTranscoder> makeLoadedAudioTranscoder() { return std::make_unique<LoadedAudioTranscoder>(); }
std::unique_ptr<MovieAssetProbe> makeLoadedAssetProbe() { return std::make_unique<LoadedAssetProbe>(); }
std::unique_ptr<CompositionReading> makeLoadedCompositionReading() { return std::make_unique<LoadedCompositionReading>(); }
std::unique_ptr<TextRecognizer> makeLoadedTextRecognizer() { return std::make_unique<LoadedTextRecognizer>(); }
std::unique_ptr<FaceDetector> makeLoadedFaceDetector() { return std::make_unique<LoadedFaceDetector>(); }
std::unique_ptr<ImageAnalysis> makeLoadedImageAnalysis() { return std::make_unique<LoadedImageAnalysis>(); }

// The free functions of the platform interfaces whose work is done by a module.

std::expected<void, MovieRemuxError> remuxMovie(const fs::path& source, const fs::path& destination,
                                                MovieContainerType container, const std::function<bool()>& isCancelled) {
    auto movies = moviesBackend();
    if (!movies) return std::unexpected(MovieRemuxError::unsupported);
    return (*movies)->remuxMovie(source, destination, container, isCancelled);
}

std::expected<void, MovieRemuxError> replaceMovieSound(const fs::path& movie, const fs::path& sound,
                                                       const fs::path& destination) {
    auto movies = moviesBackend();
    if (!movies) return std::unexpected(MovieRemuxError::unsupported);
    return (*movies)->replaceMovieSound(movie, sound, destination);
}

std::expected<void, MovieRemuxError> setMovieCover(const fs::path& movie, const QImage& cover,
                                                   const fs::path& destination) {
    auto movies = moviesBackend();
    if (!movies) return std::unexpected(MovieRemuxError::unsupported);
    return (*movies)->setMovieCover(movie, cover, destination);
}

std::expected<NarrationFile, NarrationError> extractNarration(const fs::path& movie, const fs::path& destination) {
    auto movies = moviesBackend();
    if (!movies) return std::unexpected(NarrationError::unreadable);
    return (*movies)->extractNarration(movie, destination);
}

std::expected<void, NarrationError> readSpeechSamples(const fs::path& file, const SpeechAudio::Take& take,
                                                      const SpeechRecognizer::CancelCheck& isCancelled) {
    auto movies = moviesBackend();
    if (!movies) return std::unexpected(NarrationError::unreadable);
    return (*movies)->readSpeechSamples(file, take, isCancelled);
}

std::vector<std::unique_ptr<SpeechRecognizer>> localSpeechRecognizers(const fs::path& modelFolder) {
    auto text = textBackend();
    if (!text) return {};
    return (*text)->speechRecognizers(modelFolder);
}

namespace {

// The camera of the movie module, opened when the camera is first started.
class LoadedCamera final : public CameraCapture {
public:
    std::expected<QSize, CameraError> start(const std::string& deviceID, FrameHandler onFrame) override {
        if (auto* real = m_real.get()) return real->start(deviceID, std::move(onFrame));
        return std::unexpected(CameraError::Failed);
    }
    void stop() override {
        if (auto* real = m_real.get()) real->stop();
    }

private:
    Loaded<CameraCapture> m_real = loadedFrom(&moviesBackend, &MoviesBackend::camera);
};

}  // namespace

std::unique_ptr<CameraCapture> makeSystemCameraCapture() { return std::make_unique<LoadedCamera>(); }

std::unique_ptr<PersonCutout> makePersonCutout(ImageAnalysis& analysis, bool smoothsOverTime) {
    auto faces = facesBackend();
    if (!faces) return nullptr;
    return (*faces)->personCutout(analysis, smoothsOverTime);
}

QImage renderFirstPdfPage(const fs::path& file, int longerSide) {
    auto pdf = pdfBackend();
    if (!pdf) return {};
    return (*pdf)->firstPage(file, longerSide);
}

}  // namespace platform
