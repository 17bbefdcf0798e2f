#include "app/PlatformServices.h"

#include "platform/CaptureDeviceCatalog.h"

#include "platform/AudioCapture.h"
#include "platform/CameraCapture.h"
#include "platform/CursorSource.h"
#include "platform/MovieWriter.h"
#include "platform/ScreenFrameStream.h"
#include "platform/AudioFileWriter.h"
#include "platform/AudioTranscoder.h"
#include "platform/CompositionReading.h"
#include "platform/FaceDetector.h"
#include "platform/ImageAnalysis.h"
#include "platform/MovieAssetProbe.h"
#include "platform/MovieReader.h"
#include "platform/MovieSoundReader.h"
#include "platform/TextRecognizer.h"
#include "platform/linux/CurlHttp.h"
#include "platform/linux/LibsecretSecretStore.h"
#include "platform/linux/LoadedBackends.h"
#include "platform/linux/PulseAudioCapture.h"
#include "platform/linux/X11CursorSource.h"
#include "platform/linux/X11ScreenFrameStream.h"
#include "platform/linux/PackageManagedUpdater.h"
#include "platform/linux/PortalDesktopSettings.h"
#include "platform/linux/QtImageCodec.h"
#include "platform/linux/QtPasteboard.h"
#include "platform/linux/QtWorkspace.h"
#include "platform/linux/TrayStatusItem.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11HotkeyRegistrar.h"
#include "platform/linux/X11ScreenProvider.h"
#include "platform/linux/X11ScreenSource.h"
#include "platform/linux/XInputMonitor.h"
#include "platform/linux/XTestInputSynth.h"
#include "platform/ScreenSaverSuspender.h"
#include "platform/WindowShape.h"

namespace app {

PlatformServices::PlatformServices() = default;
PlatformServices::~PlatformServices() = default;

std::unique_ptr<PlatformServices> makePlatformServices() {
    std::shared_ptr<platform::X11Connection> x11 = platform::X11Connection::open();
    if (!x11) return nullptr;

    auto services = std::make_unique<PlatformServices>();
    services->x11 = x11;
    services->screenProvider = std::make_unique<platform::X11ScreenProvider>(x11);
    services->screenSource = std::make_unique<platform::X11ScreenSource>(x11);
    services->hotkeys = std::make_unique<platform::X11HotkeyRegistrar>();
    services->input = std::make_unique<platform::XTestInputSynth>();
    services->inputMonitor = std::make_unique<platform::XInputMonitor>();
    services->windowShape = platform::makeWindowShape();
    services->imageCodec = std::make_unique<platform::QtImageCodec>();
    services->pasteboard = std::make_unique<platform::QtPasteboard>();
    services->textRecognizer = platform::makeLoadedTextRecognizer();
    services->faceDetector = platform::makeLoadedFaceDetector();
    services->imageAnalysis = platform::makeLoadedImageAnalysis();
    services->movieReader = platform::makeLoadedMovieReader();
    services->movieSoundReader = platform::makeLoadedMovieSoundReader();
    services->captureDevices = platform::makeSystemCaptureDeviceCatalog();
    services->screenFrames = std::make_unique<platform::X11ScreenFrameStream>(x11);
    services->systemAudio = std::make_unique<platform::PulseAudioCapture>();
    services->microphone = std::make_unique<platform::PulseAudioCapture>();
    services->previewMicrophone = std::make_unique<platform::PulseAudioCapture>();
    services->systemSoundWarmUp = std::make_unique<platform::PulseAudioCapture>();
    services->cursor = std::make_unique<platform::X11CursorSource>();
    services->movieWriters = platform::makeLoadedMovieWriters();
    services->audioFileWriters = platform::makeLoadedAudioFileWriters();
    services->audioTranscoder = platform::makeLoadedAudioTranscoder();
    services->assetProbe = platform::makeLoadedAssetProbe();
    services->compositionReading = platform::makeLoadedCompositionReading();
    services->camera = platform::makeSystemCameraCapture();
    services->desktopSettings = std::make_unique<platform::PortalDesktopSettings>();
    services->statusItem =
        std::make_unique<platform::TrayStatusItem>(services->desktopSettings.get());
    // Debian's package manager updates the program; it has no update source of its own.
    services->updater = std::make_unique<platform::PackageManagedUpdater>();
    services->secrets = std::make_unique<platform::LibsecretSecretStore>();
    services->http = std::make_unique<platform::CurlHttp>();
    services->workspace = std::make_unique<platform::QtWorkspace>();
    services->screenSaverSuspender = platform::makeX11ScreenSaverSuspender(x11);
    return services;
}

}  // namespace app
