#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Uuid.h"
#include "studio/model/StudioTimelineBlocks.h"
#include "studio/render/StudioAnnotation.h"
#include "ui/widgets/EditorKitLogic.h"

// What the sidebar's annotate section shows and writes, apart from its widgets: the controls of
// each kind of mark, the sliders' ranges, read-outs and undo names, the order of the list, and
// the runs of live edits that end as one undo step.
namespace studio {

class RecordingStudioModel;

// The controls of the selected mark's group, in the order they stand.
enum class StudioAnnotateControl { text, color, size, frames, corners, opacity, glow, blurNote };
std::vector<StudioAnnotateControl> annotateControls(const render::StudioAnnotation& annotation);

inline constexpr const char* kAnnotateAddNote = "Added at the playhead. Drag it on the video to place it.";
inline constexpr const char* kAnnotateBlurNote = "Shown frosted here; the export blurs it for real.";
inline constexpr const char* kAnnotateCutNote = "Cut out of the video with the part it was in.";

// A slider of the selected mark: what it reads and how a new value is stored. The section
// writes each value live and ends a drag (or a typed value) with one undo step named `undoName`.
struct StudioAnnotationSlider {
    enum class Field { size, corners, opacity };
    Field field;
    std::string title;
    ui::SliderRange range;
    double defaultValue = 0;
    ui::SliderFormatter valueText;
    std::string undoName;

    // The mark's value; with nothing selected 1.0 for the size and 0 for the picture sliders.
    [[nodiscard]] double read(const std::optional<render::StudioAnnotation>& annotation) const;
    // A copy of the mark carrying `value` (the size rounded to the nearest 0.05 first).
    [[nodiscard]] render::StudioAnnotation written(render::StudioAnnotation annotation, double value) const;
};
// The slider of `control` for a mark of `kind`; none for a control that is not a slider, or the
// size of a kind without one.
std::optional<StudioAnnotationSlider> annotationSlider(StudioAnnotateControl control,
                                                       render::StudioAnnotationKind kind);

// The size a value is stored as: the nearest multiple of 0.05, halves away from zero.
double roundedAnnotationSize(double value);
// "1.0×"
std::string annotationFactorText(double value);
// "Round" from 0.495 on; else twice the value as a whole percentage (0.12 reads 24%).
std::string annotationCornersText(double value);
// The trash button's tooltip: "Remove this " and the kind's title in lower case.
std::string annotationRemoveHelp(render::StudioAnnotationKind kind);
// How long a mark shows in the edited video: "%.1fs".
std::string annotationLengthText(const RecordingAnnotationTimelineBlock& block);

// The marks by start time, earliest first; marks that start together keep the model's order.
std::vector<render::StudioAnnotation> annotationListOrder(std::vector<render::StudioAnnotation> annotations);
// Where each mark starts in the edited video; a mark that was cut out has no entry.
std::map<foundation::Uuid, double> annotationStartTimes(const std::vector<RecordingAnnotationTimelineBlock>& blocks);
// The block of the mark with `id`, none when it was cut out.
std::optional<RecordingAnnotationTimelineBlock> annotationBlock(const RecordingStudioModel& model,
                                                                const foundation::Uuid& id);

// A run of live edits of the selected mark (typing, a slider drag): `begin` keeps the list as
// it was unless a run is already open, `write` hands a changed copy of the selected mark to the
// model without an undo step, `commit` ends the run as one step (none when nothing changed).
// Without a selected mark every call does nothing.
void beginAnnotationRun(RecordingStudioModel& model);
void writeSelectedAnnotation(RecordingStudioModel& model,
                             const std::function<void(render::StudioAnnotation&)>& change);
void commitAnnotationRun(RecordingStudioModel& model, const std::string& undoName);
// One change of the selected mark that is one undo step by itself (a colour, a frame).
void applySelectedAnnotation(RecordingStudioModel& model, const std::string& undoName,
                             const std::function<void(render::StudioAnnotation&)>& change);

}  // namespace studio
