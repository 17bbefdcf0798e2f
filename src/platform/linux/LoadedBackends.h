#pragma once

#include <expected>
#include <memory>

#include "platform/linux/BackendModules.h"

namespace platform {

class AudioFileWriterFactory;
class AudioTranscoder;
class CompositionReading;
class FaceDetector;
class FacesBackend;
class HeifBackend;
class ImageAnalysis;
class MovieAssetProbe;
class MovieReader;
class MovieSoundReader;
class MovieWriterFactory;
class MoviesBackend;
class PdfBackend;
class TextBackend;
class TextRecognizer;

// The back-end modules of the program and their tables, opened on first use through
// BackendModules::shared(). An error says what is missing; it is logged once.
inline constexpr BackendModuleName kMoviesModule{"kestrelcapture-movies.so", "kestrelcapture_movies_backend",
                                                 "Movie support"};
inline constexpr BackendModuleName kTextModule{"kestrelcapture-text.so", "kestrelcapture_text_backend",
                                               "Text and speech recognition"};
inline constexpr BackendModuleName kFacesModule{"kestrelcapture-faces.so", "kestrelcapture_faces_backend",
                                                "Face and person detection"};
inline constexpr BackendModuleName kHeifModule{"kestrelcapture-heif.so", "kestrelcapture_heif_backend",
                                               "HEIC picture support"};
inline constexpr BackendModuleName kPdfModule{"kestrelcapture-pdf.so", "kestrelcapture_pdf_backend",
                                              "PDF support"};

[[nodiscard]] std::expected<const MoviesBackend*, BackendModuleError> moviesBackend();
[[nodiscard]] std::expected<const TextBackend*, BackendModuleError> textBackend();
[[nodiscard]] std::expected<const FacesBackend*, BackendModuleError> facesBackend();
[[nodiscard]] std::expected<const HeifBackend*, BackendModuleError> heifBackend();
[[nodiscard]] std::expected<const PdfBackend*, BackendModuleError> pdfBackend();

// Services whose module is opened on their first call, not when they are made, so the program
// starts without it. Without the module each call fails with the service's own error for an
// engine that can't be used (the log says which module is missing).
[[nodiscard]] std::unique_ptr<MovieReader> makeLoadedMovieReader();
[[nodiscard]] std::unique_ptr<MovieSoundReader> makeLoadedMovieSoundReader();
[[nodiscard]] std::unique_ptr<MovieWriterFactory> makeLoadedMovieWriters();
[[nodiscard]] std::unique_ptr<AudioFileWriterFactory> makeLoadedAudioFileWriters();
[[nodiscard]] std::unique_ptr<AudioTranscoder> makeLoadedAudioTranscoder();
[[nodiscard]] std::unique_ptr<MovieAssetProbe> makeLoadedAssetProbe();
[[nodiscard]] std::unique_ptr<CompositionReading> makeLoadedCompositionReading();
[[nodiscard]] std::unique_ptr<TextRecognizer> makeLoadedTextRecognizer();
[[nodiscard]] std::unique_ptr<FaceDetector> makeLoadedFaceDetector();
[[nodiscard]] std::unique_ptr<ImageAnalysis> makeLoadedImageAnalysis();

}  // namespace platform
