#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QSizeF>

#include "foundation/BackgroundTask.h"
#include "platform/AudioFileWriter.h"
#include "platform/CompositionReading.h"
#include "platform/MovieAssetProbe.h"
#include "platform/MovieWriter.h"
#include "recorder/CaptureManifest.h"
#include "recorder/PointerCaptureFile.h"
#include "recorder/PointerTimeline.h"
#include "recorder/RecordingSession.h"
#include "studio/document/AnnotationBackgroundStyle.h"
#include "studio/document/RecordingEditDocument.h"
#include "studio/export/RecordingStudioExporter.h"
#include "studio/render/ExportFraming.h"
#include "studio/zoom/ViewportTimeline.h"
#include "studio/zoom/ZoomCue.h"

namespace platform {
class ImageAnalysis;
}

namespace studio {

// Why a saved recording could not be rendered. Nothing is left in the session folder.
struct RecordingSessionRenderError {
    enum class Kind {
        missingCameraTrack,  // "camera.mov" holds no picture
        noVideoTrack,        // "screen.mov" has no length or no picture size
        unreadable,          // a movie of the session could not be read
        exportFailed,        // the frame renderer's run failed
        adoptFailed,         // the finished movie couldn't be moved into the folder
        cancelled,           // stopped through its token; nothing to tell the user
    };
    Kind kind = Kind::exportFailed;
    std::string description;  // a sentence for the user
};

// Renders a saved recording session, with all its saved edits, into one movie without the
// Studio: for the Library's and the cards' shares and exports, and for uploads. Holds no state.
namespace RecordingSessionRenderer {

using RenderError = RecordingSessionRenderError;

// What a render reads and writes with; all must outlive the render.
struct Services {
    const platform::MovieAssetProbe& probe;
    const platform::CompositionReading& reading;
    platform::MovieWriterFactory& writers;
    platform::AudioFileWriterFactory& soundWriters;
    BundledWallpapers wallpapers;
    // The look of a recording that was never opened in the Studio: the style for new
    // recordings of the preset store, or the default look (newRecordingStyle()).
    RecordingStudioStyle newRecordingStyle;
    // Drawn where the recording names no cursor picture.
    std::optional<recorder::PointerArtwork> fallbackPointer;
    // Where the frame renderer writes (RecordingStudioExporter::outputFolder()) and where the
    // sound effects are synthesised (the private temporary folder).
    std::filesystem::path outputFolder;
    std::filesystem::path temporaryFolder;
    std::string encoderPreset = "ultrafast";
    // Finds the person in camera pictures, for the cut-out and background-blur looks; none:
    // plain camera bubbles.
    platform::ImageAnalysis* imageAnalysis = nullptr;
};

// What was read from the session folder for one render.
struct Inputs {
    std::filesystem::path folder;
    std::optional<recorder::CaptureManifest> manifest;
    std::optional<RecordingEditDocument> document;
    std::optional<std::vector<zoom::ZoomCue>> startingZooms;  // "starting-zooms.json" when it decodes
    std::optional<recorder::PointerCaptureFile> pointerCapture;  // "input.json" when it decodes
    double duration = 0;  // of "screen.mov", above 0
    QSizeF renderSize;    // pixels
    bool hasCamera = false;
};

// The configuration of one render with the values it was made from.
struct Plan {
    RecordingStudioExporter::Configuration configuration;
    std::vector<zoom::ZoomCue> zoomCues;
    bool zoomsOn = false;
    std::shared_ptr<const zoom::ViewportTimeline> zoomViewport;
    std::optional<ReframeTrack> reframe;
    bool hasPointerTimeline = false;  // built from the capture, whether drawn or not
    // The synthesised effects track; the render owns it and removes it when it ends.
    std::optional<std::filesystem::path> soundEffectsFile;
};

// The look of a recording never opened in the Studio: the preset's style when there is one
// (a camera-only layout made a wide one), else the remembered backdrop and camera on the
// default look.
RecordingStudioStyle newRecordingStyle(const std::optional<StoredRecordingStudioStyle>& presetStyle,
                                       const RecordingStudioStyle& rememberedLook, const BundledWallpapers& wallpapers);

// The size to render at: the manifest's pixel size when both sides are at least 1, else the
// screen movie's picture as shown (rotation applied); noVideoTrack without either.
[[nodiscard]] std::expected<QSizeF, RenderError> renderSize(
    const platform::MovieAssetFacts& screen, const std::optional<recorder::CaptureManifest>& manifest);

// Every field of the frame renderer's configuration from what the session holds. May
// synthesise the sound effects into the temporary folder (a failure leaves them out). Reads
// only the files the document names; call it from a worker.
[[nodiscard]] Plan makePlan(const Inputs& inputs, const Services& services);

using Progress = std::function<void(double)>;

// The movie that shows the recording with its edits: "screen.mov" itself when nothing needs
// rendering (no camera, no drawn pointer, no edit document, no starting zooms), the folder's
// export when "render.json" says it shows exactly the current edits, else a new render moved
// into the folder with its stamp. A readable "edit.draft.json" wins over "edit.json". Blocks
// for the whole render: call it from a worker. `progress` is called on that thread. A
// cancelled `cancel` stops the render between frames (cancelled; nothing is left behind).
[[nodiscard]] std::expected<std::filesystem::path, RenderError> render(
    const recorder::RecordingSession& session, const Progress& progress, const Services& services,
    const foundation::CancellationToken& cancel = {});

// The edit document a render uses: the draft when it decodes, else "edit.json", else none.
std::optional<RecordingEditDocument> readEditDocument(const recorder::RecordingSession& session);

}  // namespace RecordingSessionRenderer

}  // namespace studio
