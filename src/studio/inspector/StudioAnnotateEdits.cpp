#include "studio/inspector/StudioAnnotateEdits.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "studio/model/RecordingStudioModel.h"
#include "studio/render/StudioAnnotationPresentation.h"

namespace studio {

namespace {

using Mark = render::StudioAnnotation;
using render::StudioAnnotationKind;
using render::StudioImageFrame;

constexpr double kRoundCorners = 0.495;

}  // namespace

std::vector<StudioAnnotateControl> annotateControls(const Mark& annotation) {
    using C = StudioAnnotateControl;
    switch (annotation.kind) {
    case StudioAnnotationKind::text: return {C::text, C::color, C::size};
    case StudioAnnotationKind::arrow:
    case StudioAnnotationKind::box: return {C::color, C::size};
    case StudioAnnotationKind::spotlight: return {C::size};
    case StudioAnnotationKind::blur: return {C::blurNote};
    case StudioAnnotationKind::image: {
        std::vector<C> controls{C::frames};
        const StudioImageFrame frame = annotation.frameStyle;
        if (frame != StudioImageFrame::polaroid && frame != StudioImageFrame::sticker) controls.push_back(C::corners);
        controls.push_back(C::opacity);
        if (frame == StudioImageFrame::glow) controls.push_back(C::glow);
        return controls;
    }
    }
    return {};
}

double StudioAnnotationSlider::read(const std::optional<Mark>& annotation) const {
    switch (field) {
    case Field::size: return annotation ? annotation->size : 1.0;
    case Field::corners: return annotation ? annotation->cornerRoundness : 0.0;
    case Field::opacity: return annotation ? annotation->imageOpacity : 0.0;
    }
    return 0;
}

Mark StudioAnnotationSlider::written(Mark annotation, double value) const {
    switch (field) {
    case Field::size: annotation.size = roundedAnnotationSize(value); break;
    case Field::corners: annotation.cornerRoundness = value; break;
    case Field::opacity: annotation.imageOpacity = value; break;
    }
    return annotation;
}

std::optional<StudioAnnotationSlider> annotationSlider(StudioAnnotateControl control, StudioAnnotationKind kind) {
    using F = StudioAnnotationSlider::Field;
    switch (control) {
    case StudioAnnotateControl::size: {
        std::string title;
        switch (kind) {
        case StudioAnnotationKind::text: title = "Size"; break;
        case StudioAnnotationKind::arrow:
        case StudioAnnotationKind::box: title = "Thickness"; break;
        case StudioAnnotationKind::spotlight: title = "Dim"; break;
        case StudioAnnotationKind::blur:
        case StudioAnnotationKind::image: return std::nullopt;
        }
        return StudioAnnotationSlider{F::size, title, {0.5, 2.5}, 1.0, annotationFactorText, "Annotation " + title};
    }
    case StudioAnnotateControl::corners:
        return StudioAnnotationSlider{F::corners, "Corners", {0, 0.5}, 0.12, annotationCornersText, "Image Corners"};
    case StudioAnnotateControl::opacity:
        return StudioAnnotationSlider{F::opacity, "Opacity", {0.1, 1.0}, 1.0, ui::percentText, "Image Opacity"};
    default: return std::nullopt;
    }
}

double roundedAnnotationSize(double value) { return std::round(value * 20) / 20; }

std::string annotationFactorText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f\u00d7", value);
    return text;
}

std::string annotationCornersText(double value) {
    if (value >= kRoundCorners) return "Round";
    return ui::percentText(2 * value);
}

std::string annotationRemoveHelp(StudioAnnotationKind kind) {
    std::string title = render::title(kind);
    std::ranges::transform(title, title.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return "Remove this " + title;
}

std::string annotationLengthText(const RecordingAnnotationTimelineBlock& block) {
    char text[48];
    std::snprintf(text, sizeof text, "%.1fs", block.editorEnd - block.editorStart);
    return text;
}

std::vector<Mark> annotationListOrder(std::vector<Mark> annotations) {
    std::ranges::stable_sort(annotations, {}, &Mark::start);
    return annotations;
}

std::map<foundation::Uuid, double> annotationStartTimes(const std::vector<RecordingAnnotationTimelineBlock>& blocks) {
    std::map<foundation::Uuid, double> starts;
    for (const auto& block : blocks) starts.emplace(block.id(), block.editorStart);
    return starts;
}

std::optional<RecordingAnnotationTimelineBlock> annotationBlock(const RecordingStudioModel& model,
                                                                const foundation::Uuid& id) {
    for (auto& block : model.annotationBlocks()) {
        if (block.id() == id) return std::move(block);
    }
    return std::nullopt;
}

void beginAnnotationRun(RecordingStudioModel& model) {
    if (!model.selectedAnnotation() || model.annotationEditSnapshot()) return;
    model.setAnnotationEditSnapshot(model.annotations());
}

void writeSelectedAnnotation(RecordingStudioModel& model, const std::function<void(Mark&)>& change) {
    auto selected = model.selectedAnnotation();
    if (!selected) return;
    change(*selected);
    model.updateAnnotation(*selected);
}

void commitAnnotationRun(RecordingStudioModel& model, const std::string& undoName) {
    model.commitAnnotationEdit(undoName);
}

void applySelectedAnnotation(RecordingStudioModel& model, const std::string& undoName,
                             const std::function<void(Mark&)>& change) {
    auto selected = model.selectedAnnotation();
    if (!selected) return;
    change(*selected);
    model.applyAnnotationChange(*selected, undoName);
}

}  // namespace studio
