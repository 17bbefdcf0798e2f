#include "studio/inspector/StudioCameraEdits.h"

#include "studio/model/RecordingStudioModel.h"
#include "ui/widgets/EditorKitLogic.h"

namespace studio {

namespace {

using Corner = RecordingStudioModel::CameraCorner;

Corner modelCorner(StudioCameraCorner corner) {
    switch (corner) {
    case StudioCameraCorner::topLeft: return Corner::topLeft;
    case StudioCameraCorner::topRight: return Corner::topRight;
    case StudioCameraCorner::bottomLeft: return Corner::bottomLeft;
    case StudioCameraCorner::bottomRight: return Corner::bottomRight;
    }
    return Corner::bottomRight;
}

StudioCameraCorner cornerOf(bool top, bool left) {
    if (top) return left ? StudioCameraCorner::topLeft : StudioCameraCorner::topRight;
    return left ? StudioCameraCorner::bottomLeft : StudioCameraCorner::bottomRight;
}

// A floating layout's starting size and roundness.
struct StartingLook {
    double size;
    double roundness;
};
std::optional<StartingLook> startingLook(StudioCameraChoice choice) {
    switch (choice) {
    case StudioCameraChoice::wide: return StartingLook{0.34, 0.12};
    case StudioCameraChoice::circle: return StartingLook{0.26, 0.5};
    case StudioCameraChoice::portrait: return StartingLook{0.36, 0.2};
    case StudioCameraChoice::cutout: return StartingLook{0.42, 0.12};
    default: return std::nullopt;
    }
}

}  // namespace

std::string_view cameraChoiceTitle(StudioCameraChoice choice) {
    switch (choice) {
    case StudioCameraChoice::screen: return "Screen";
    case StudioCameraChoice::wide: return "Wide";
    case StudioCameraChoice::circle: return "Circle";
    case StudioCameraChoice::portrait: return "Portrait";
    case StudioCameraChoice::cutout: return "Pop Out";
    case StudioCameraChoice::beside: return "Beside";
    case StudioCameraChoice::split: return "Split";
    case StudioCameraChoice::camera: return "Camera";
    }
    return "";
}

std::string_view cameraChoiceHelp(StudioCameraChoice choice) {
    switch (choice) {
    case StudioCameraChoice::screen: return "";
    case StudioCameraChoice::wide: return "The camera in a wide, softly rounded tile, as a video call shows it";
    case StudioCameraChoice::circle: return "The camera in a circle over the screen - Roundness squares it off";
    case StudioCameraChoice::portrait: return "The camera upright, three by four, over the screen";
    case StudioCameraChoice::cutout: return "Just you, no background - popping out over the screen";
    case StudioCameraChoice::beside: return "The whole screen, and a big circle of you beside it";
    case StudioCameraChoice::split: return "The screen and the camera side by side";
    case StudioCameraChoice::camera: return "Just the camera, filling the frame";
    }
    return "";
}

std::string_view cameraLookTitle(render::StudioCameraLook look) {
    using L = render::StudioCameraLook;
    switch (look) {
    case L::natural: return "Natural";
    case L::bright: return "Bright";
    case L::warm: return "Warm";
    case L::cool: return "Cool";
    case L::punchy: return "Punchy";
    case L::mono: return "Mono";
    }
    return "";
}

std::string_view cameraLookHelp(render::StudioCameraLook look) {
    using L = render::StudioCameraLook;
    switch (look) {
    case L::natural: return "The camera as it was recorded";
    case L::bright: return "Lifts a dim room, for a face that's easy to see";
    case L::warm: return "A little warmer and richer";
    case L::cool: return "Takes the orange out of indoor light";
    case L::punchy: return "More contrast and colour";
    case L::mono: return "Black and white";
    }
    return "";
}

std::string_view cameraCornerName(StudioCameraCorner corner) {
    switch (corner) {
    case StudioCameraCorner::topLeft: return "Top left";
    case StudioCameraCorner::topRight: return "Top right";
    case StudioCameraCorner::bottomLeft: return "Bottom left";
    case StudioCameraCorner::bottomRight: return "Bottom right";
    }
    return "";
}

std::string_view cameraSideTitle(StudioCameraSide side) {
    switch (side) {
    case StudioCameraSide::left: return "Left";
    case StudioCameraSide::right: return "Right";
    case StudioCameraSide::top: return "Top";
    case StudioCameraSide::bottom: return "Bottom";
    }
    return "";
}

std::optional<foundation::Uuid> cameraPieceID(const RecordingStudioModel& model) {
    const auto scoped = model.lookTargetClipID();
    if (!scoped) return std::nullopt;
    const auto found = model.pieceLooks().find(*scoped);
    if (found == model.pieceLooks().end() || !found->second.camera) return std::nullopt;
    return scoped;
}

RecordingCameraBubbleSettings cameraSettings(const RecordingStudioModel& model) {
    if (const auto piece = cameraPieceID(model)) return *model.pieceLooks().at(*piece).camera;
    return model.style().camera;
}

void setCameraSettings(RecordingStudioModel& model, const RecordingCameraBubbleSettings& settings) {
    if (const auto piece = cameraPieceID(model)) {
        PieceLookTable looks = model.pieceLooks();
        looks.at(*piece).camera = settings;
        model.setPieceLooks(std::move(looks));
        return;
    }
    RecordingStudioStyle style = model.style();
    style.camera = settings;
    model.setStyle(std::move(style));
}

StudioCameraChoice currentCameraChoice(const RecordingCameraBubbleSettings& settings) {
    if (!settings.isVisible) return StudioCameraChoice::screen;
    switch (settings.layout) {
    case RecordingCameraLayout::bubble: return StudioCameraChoice::circle;
    case RecordingCameraLayout::portrait: return StudioCameraChoice::portrait;
    case RecordingCameraLayout::wide: return StudioCameraChoice::wide;
    case RecordingCameraLayout::camera: return StudioCameraChoice::camera;
    case RecordingCameraLayout::split: return StudioCameraChoice::split;
    case RecordingCameraLayout::beside: return StudioCameraChoice::beside;
    case RecordingCameraLayout::cutout: return StudioCameraChoice::cutout;
    }
    return StudioCameraChoice::screen;
}

void applyCameraChoice(StudioCameraChoice choice, RecordingCameraBubbleSettings& s) {
    if (choice == StudioCameraChoice::screen) {
        s.isVisible = false;
        return;
    }
    s.isVisible = true;
    switch (choice) {
    case StudioCameraChoice::screen: break;
    case StudioCameraChoice::wide:
        s.layout = RecordingCameraLayout::wide;
        if (s.roundness > 0.3) s.roundness = 0.12;
        break;
    case StudioCameraChoice::circle:
        if (s.layout != RecordingCameraLayout::bubble) s.roundness = 0.5;
        s.layout = RecordingCameraLayout::bubble;
        break;
    case StudioCameraChoice::portrait:
        s.layout = RecordingCameraLayout::portrait;
        if (s.roundness > 0.3) s.roundness = 0.2;
        break;
    case StudioCameraChoice::cutout:
        if (s.layout != RecordingCameraLayout::cutout) s.size = std::max(0.4, s.size);
        s.layout = RecordingCameraLayout::cutout;
        break;
    case StudioCameraChoice::beside:
        if (s.layout != RecordingCameraLayout::beside) s.splitShare.reset();
        s.layout = RecordingCameraLayout::beside;
        s.roundness = 0.5;
        break;
    case StudioCameraChoice::split:
        if (s.layout != RecordingCameraLayout::split) s.splitShare.reset();
        s.layout = RecordingCameraLayout::split;
        break;
    case StudioCameraChoice::camera:
        s.layout = RecordingCameraLayout::camera;
        break;
    }
}

void chooseCameraLayout(RecordingStudioModel& model, StudioCameraChoice choice) {
    RecordingCameraBubbleSettings s = cameraSettings(model);
    const std::optional<RecordingCameraLayout> earlier = s.isVisible ? std::optional(s.layout) : std::nullopt;
    const UnitPoint centre = s.center;
    applyCameraChoice(choice, s);
    const bool sameLayout = earlier && *earlier == s.layout;
    if (!sameLayout && floatsOverScreen(s.layout)) {
        if (const auto start = startingLook(choice)) {
            s.size = start->size;
            s.roundness = start->roundness;
        }
        // The canvas may change with the shared camera's layout (a camera beside the screen
        // widens it): the corner is measured on the canvas the new layout gives, so the camera
        // sits snugly in it once the settings are written, in one write.
        const QSizeF canvas = cameraPieceID(model) ? model.canvasSize() : model.canvasSize(s);
        const StudioCameraCorner corner = cornerOf(centre.y < 0.5, centre.x < 0.5);
        s.center = model.cameraCenter(modelCorner(corner), s, canvas);
    }
    setCameraSettings(model, s);
}

StudioCameraSide cameraSide(const RecordingStudioModel& model, const RecordingCameraBubbleSettings& settings) {
    const QSizeF canvas = model.canvasSize();
    if (canvas.height() > canvas.width())
        return settings.center.y < 0.5 ? StudioCameraSide::top : StudioCameraSide::bottom;
    return settings.center.x < 0.5 ? StudioCameraSide::left : StudioCameraSide::right;
}

std::vector<StudioCameraSide> cameraSideOptions(const RecordingStudioModel& model) {
    const QSizeF canvas = model.canvasSize();
    if (canvas.height() > canvas.width()) return {StudioCameraSide::top, StudioCameraSide::bottom};
    return {StudioCameraSide::left, StudioCameraSide::right};
}

void setCameraSide(RecordingStudioModel& model, StudioCameraSide side) {
    RecordingCameraBubbleSettings s = cameraSettings(model);
    const bool top = s.center.y < 0.5;
    const bool left = s.center.x < 0.5;
    StudioCameraCorner corner = cornerOf(top, left);
    switch (side) {
    case StudioCameraSide::left: corner = cornerOf(top, true); break;
    case StudioCameraSide::right: corner = cornerOf(top, false); break;
    case StudioCameraSide::top: corner = cornerOf(true, left); break;
    case StudioCameraSide::bottom: corner = cornerOf(false, left); break;
    }
    s.center = model.cameraCenter(modelCorner(corner), s);
    setCameraSettings(model, s);
}

std::optional<StudioCameraCorner> cameraCorner(const RecordingStudioModel& model,
                                               const RecordingCameraBubbleSettings& settings) {
    const auto corner = model.cameraCorner(settings);
    if (!corner) return std::nullopt;
    return kCameraCorners[static_cast<std::size_t>(*corner)];
}

void moveCamera(RecordingStudioModel& model, StudioCameraCorner corner) {
    RecordingCameraBubbleSettings s = cameraSettings(model);
    s.center = model.cameraCenter(modelCorner(corner), s);
    setCameraSettings(model, s);
}

void setCameraSize(RecordingStudioModel& model, double size) {
    RecordingCameraBubbleSettings s = cameraSettings(model);
    const auto corner = cameraCorner(model, s);
    s.size = size;
    // One write with the new centre: a cornered camera grows and shrinks in its corner.
    if (corner) s.center = model.cameraCenter(modelCorner(*corner), s);
    setCameraSettings(model, s);
}

std::vector<StudioCameraControl> cameraLayoutControls(RecordingCameraLayout layout) {
    using C = StudioCameraControl;
    switch (layout) {
    case RecordingCameraLayout::camera: return {};
    case RecordingCameraLayout::split: return {C::side, C::screen, C::width, C::spacing};
    case RecordingCameraLayout::beside: return {C::side, C::besideTilt, C::besideSize, C::spacing, C::roundness};
    case RecordingCameraLayout::bubble:
    case RecordingCameraLayout::portrait:
    case RecordingCameraLayout::wide: return {C::size, C::roundness, C::shrinksDuringZoom};
    case RecordingCameraLayout::cutout: return {C::size};
    }
    return {};
}

double largestCameraSize(RecordingCameraLayout layout) { return layout == RecordingCameraLayout::cutout ? 0.6 : 0.45; }

std::string cameraRoundnessText(double roundness) {
    if (roundness >= 0.495) return "Circle";
    return ui::percentText(roundness * 2);
}

std::string cameraSpacingText(double spacing) { return ui::percentText(spacing / 0.1); }

}  // namespace studio
