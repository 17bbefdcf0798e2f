#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Uuid.h"
#include "studio/document/RecordingStudioStyle.h"
#include "studio/render/StudioColorGrading.h"

// What the camera section of the Studio sidebar does to the model, apart from its widgets:
// which camera it edits, the layout tiles, the side and corner, the resize that keeps a
// cornered camera snug, and which controls each layout shows. Main thread only, like the model.
namespace studio {

class RecordingStudioModel;

// The layout tiles; `screen` stands for a hidden camera and has no tile.
enum class StudioCameraChoice { screen, wide, circle, portrait, cutout, beside, split, camera };
// Where the camera sits beside the screen (split and beside layouts).
enum class StudioCameraSide { left, right, top, bottom };
// The corners of the position pad, in the order of the model's camera corners.
enum class StudioCameraCorner { topLeft, topRight, bottomLeft, bottomRight };

inline constexpr std::array kCameraLayoutChoices{StudioCameraChoice::wide,   StudioCameraChoice::circle,
                                                 StudioCameraChoice::portrait, StudioCameraChoice::cutout,
                                                 StudioCameraChoice::beside, StudioCameraChoice::split,
                                                 StudioCameraChoice::camera};
inline constexpr std::array kCameraCorners{StudioCameraCorner::topLeft, StudioCameraCorner::topRight,
                                           StudioCameraCorner::bottomLeft, StudioCameraCorner::bottomRight};

std::string_view cameraChoiceTitle(StudioCameraChoice choice);
std::string_view cameraChoiceHelp(StudioCameraChoice choice);
std::string_view cameraLookTitle(render::StudioCameraLook look);
std::string_view cameraLookHelp(render::StudioCameraLook look);
std::string_view cameraCornerName(StudioCameraCorner corner);
std::string_view cameraSideTitle(StudioCameraSide side);

// The clip whose own camera the section edits: the clip in scope when it has a camera of its
// own; none edits the recording's camera.
std::optional<foundation::Uuid> cameraPieceID(const RecordingStudioModel& model);
// The camera settings in scope, read afresh.
RecordingCameraBubbleSettings cameraSettings(const RecordingStudioModel& model);
// Writes them where they were read from: the clip's own camera or the recording's look (each
// write a grouped "Change Look" step of the model).
void setCameraSettings(RecordingStudioModel& model, const RecordingCameraBubbleSettings& settings);

// The tile of the settings: `screen` while the camera is hidden.
StudioCameraChoice currentCameraChoice(const RecordingCameraBubbleSettings& settings);
// Shows the camera in the choice's layout, with the roundness and share rules of each layout.
void applyCameraChoice(StudioCameraChoice choice, RecordingCameraBubbleSettings& settings);
// A layout tile: a new floating layout (or a hidden camera shown floating) starts from the
// layout's own size and roundness in the corner nearest its last centre; the tile of the
// layout already shown keeps size and place.
void chooseCameraLayout(RecordingStudioModel& model, StudioCameraChoice choice);

// The side the camera sits on: top or bottom on a canvas taller than wide, else left or right.
StudioCameraSide cameraSide(const RecordingStudioModel& model, const RecordingCameraBubbleSettings& settings);
// The sides the "Side" row offers on the current canvas.
std::vector<StudioCameraSide> cameraSideOptions(const RecordingStudioModel& model);
// Moves the camera into the corner of that side nearest to where it is.
void setCameraSide(RecordingStudioModel& model, StudioCameraSide side);

// The corner the camera sits snugly in, or none when it is elsewhere.
std::optional<StudioCameraCorner> cameraCorner(const RecordingStudioModel& model,
                                               const RecordingCameraBubbleSettings& settings);
void moveCamera(RecordingStudioModel& model, StudioCameraCorner corner);
// A new size of a floating camera; a cornered camera stays snug in its corner.
void setCameraSize(RecordingStudioModel& model, double size);

// The rows under the layout grid for each layout, top to bottom.
enum class StudioCameraControl { side, screen, width, besideSize, spacing, size, roundness, besideTilt, shrinksDuringZoom };
std::vector<StudioCameraControl> cameraLayoutControls(RecordingCameraLayout layout);
// The "Size" slider's range: larger for the pop-out layout.
double largestCameraSize(RecordingCameraLayout layout);

// The read-outs: "Circle" from 0.495, else twice the value as a percent; spacing as a percent
// of its 0.1 maximum.
std::string cameraRoundnessText(double roundness);
std::string cameraSpacingText(double spacing);

}  // namespace studio
