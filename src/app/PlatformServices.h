#pragma once

#include <memory>

namespace platform {
class AudioCapture;
class AudioFileWriterFactory;
class AudioTranscoder;
class CameraCapture;
class CaptureDeviceCatalog;
class CursorSource;
class FaceDetector;
class Http;
class HotkeyRegistrar;
class ImageAnalysis;
class ImageCodec;
class InputMonitor;
class InputSynth;
class CompositionReading;
class MovieAssetProbe;
class MovieReader;
class MovieSoundReader;
class MovieWriterFactory;
class Pasteboard;
class ScreenProvider;
class ScreenFrameStream;
class ScreenSource;
class ScreenSaverSuspender;
class SecretStore;
class TextRecognizer;
class WindowShape;
class X11Connection;
class StatusItem;
class DesktopSettings;
class Updater;
class Workspace;
}  // namespace platform

namespace app {

// The desktop backends of the running program, each behind its platform interface. Made once
// by makePlatformServices() and owned by the Application, which hands each one to the
// constructors that need it. Main thread only (the text recognizer runs its own queue).
struct PlatformServices {
    PlatformServices();
    ~PlatformServices();
    PlatformServices(const PlatformServices&) = delete;
    PlatformServices& operator=(const PlatformServices&) = delete;

    // The one private Xlib connection that the display, window and pixel readers share.
    std::shared_ptr<platform::X11Connection> x11;
    std::unique_ptr<platform::ScreenProvider> screenProvider;
    std::unique_ptr<platform::ScreenSource> screenSource;
    std::unique_ptr<platform::HotkeyRegistrar> hotkeys;
    std::unique_ptr<platform::InputSynth> input;
    // Keys pressed in other applications (the countdown's Escape).
    std::unique_ptr<platform::InputMonitor> inputMonitor;
    std::unique_ptr<platform::WindowShape> windowShape;
    std::unique_ptr<platform::ImageCodec> imageCodec;
    std::unique_ptr<platform::Pasteboard> pasteboard;
    std::unique_ptr<platform::TextRecognizer> textRecognizer;
    std::unique_ptr<platform::FaceDetector> faceDetector;
    // The person in camera pictures, for the Studio's cut-out and background blur.
    std::unique_ptr<platform::ImageAnalysis> imageAnalysis;
    std::unique_ptr<platform::MovieReader> movieReader;
    std::unique_ptr<platform::MovieSoundReader> movieSoundReader;
    std::unique_ptr<platform::CaptureDeviceCatalog> captureDevices;
    // What a screen recording reads and writes: the screen's frames, the system sound and a
    // microphone, the pointer's picture, and the movie files.
    std::unique_ptr<platform::ScreenFrameStream> screenFrames;
    std::unique_ptr<platform::AudioCapture> systemAudio;
    std::unique_ptr<platform::AudioCapture> microphone;
    // The microphone heard while a recording is being set up (its level meter).
    std::unique_ptr<platform::AudioCapture> previewMicrophone;
    // The system sound read, and dropped, while a recording is being set up.
    std::unique_ptr<platform::AudioCapture> systemSoundWarmUp;
    std::unique_ptr<platform::CursorSource> cursor;
    std::unique_ptr<platform::MovieWriterFactory> movieWriters;
    // Sound files written (exports, the Studio's effects) and sound converted to AAC.
    std::unique_ptr<platform::AudioFileWriterFactory> audioFileWriters;
    std::unique_ptr<platform::AudioTranscoder> audioTranscoder;
    // What renders of saved recordings read movies with: their facts, and frames and sound in
    // composition.
    std::unique_ptr<platform::MovieAssetProbe> assetProbe;
    std::unique_ptr<platform::CompositionReading> compositionReading;
    // The camera of the bubble and of the camera movie.
    std::unique_ptr<platform::CameraCapture> camera;
    // The tray item, the desktop's colour scheme and the update service.
    std::unique_ptr<platform::DesktopSettings> desktopSettings;
    std::unique_ptr<platform::StatusItem> statusItem;  // reads desktopSettings
    std::unique_ptr<platform::Updater> updater;
    // The keyring of the upload token and the client of the uploads.
    std::unique_ptr<platform::SecretStore> secrets;
    std::unique_ptr<platform::Http> http;
    // The Trash and the file manager.
    std::unique_ptr<platform::Workspace> workspace;
    // Keeps the screen from blanking while recording when no session service does.
    std::unique_ptr<platform::ScreenSaverSuspender> screenSaverSuspender;
};

// Picks the Linux backends: X11 for the screen, the keyboard and synthetic input, Qt for the
// clipboard and pictures; Tesseract for text, OpenCV for faces and people, FFmpeg for movies
// and the camera, each from its module, opened on the service's first use. Needs a running
// QGuiApplication on xcb. Null when no X server answers on $DISPLAY.
[[nodiscard]] std::unique_ptr<PlatformServices> makePlatformServices();

}  // namespace app
