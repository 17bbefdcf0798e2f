#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "annotation/engine/CropGeometry.h"
#include "annotation/editor/look/AnnotationBackgroundSettings.h"

class QMenu;
class QAction;

namespace ui {
class CanvasToolbar;
class CanvasToolbarButton;
class CanvasToolbarMenuLabel;
class CanvasToolbarPrimaryButton;
class ChangeFade;
}  // namespace ui

namespace annotation {

class AnnotationEditorModel;

// How the bar names a canvas aspect: its row in the size menu, its short title on the bar and
// the ratio of its glyph.
struct CanvasAspectLabels {
    std::string menuRow;
    std::string barTitle;
    std::optional<double> glyphRatio;
};
CanvasAspectLabels canvasAspectLabels(AnnotationBackgroundAspectRatio aspect);
// The aspect's title in a canvas-size menu's "Social" section; every aspect has one.
std::string socialTitle(AnnotationBackgroundAspectRatio aspect);
// "Freeform", "Original", "1:1"… for the crop shapes.
std::string cropShapeLabel(CropAspectRatio aspect);

// The backdrop a look without one gets with a canvas aspect: the built-in wallpaper "tide",
// else the first named gradient when that picture is missing.
AnnotationBackgroundStyle defaultBackdropStyle();
// The canvas aspect the bar shows: the look's own while it needs a backdrop scene, else auto.
AnnotationBackgroundAspectRatio shownCanvasAspect(const AnnotationBackgroundSettings& look);
// The look after choosing a canvas aspect: a new aspect other than auto on a look without a
// backdrop scene brings the default backdrop along, so the aspect has something to show on.
AnnotationBackgroundSettings lookWithCanvasAspect(AnnotationBackgroundSettings look,
                                                  AnnotationBackgroundAspectRatio aspect);

// The command bar above the still screenshot: canvas size (with social presets), Crop and Text;
// while cropping: crop shape, Reset, Cancel (Escape) and Crop (Return). Every command tells the
// owner through `onEditorAction` first. The whole bar ignores input while a save commits.
class ScreenshotCanvasBar : public QWidget {
    Q_OBJECT

public:
    ScreenshotCanvasBar(AnnotationEditorModel& model, std::function<void()> onEditorAction,
                        QWidget* parent = nullptr);

    void chooseCanvasAspect(AnnotationBackgroundAspectRatio aspect);
    void chooseCropAspect(CropAspectRatio aspect);

    // A keyboard command on the canvas (crop on or off, apply, cancel, leave the text): the bar's
    // switch it causes crossfades on the keys' spring of 0.2 s.
    void runKeyCommand(const std::function<void()>& change);

    bool showsCropCommands() const;
    // Crossfades the bar's switch between its two sets of commands when a command of its own
    // causes it, on that command's spring.
    ui::ChangeFade* pageFade() const { return m_pageFade; }
    ui::CanvasToolbarMenuLabel* canvasSizeButton() const { return m_size; }
    QMenu* canvasSizeMenu() const { return m_sizeMenu; }
    // The picker's rows (auto, 16:9, 4:3, 1:1) and the crop shapes, for the check marks.
    const std::vector<QAction*>& canvasSizeRows() const { return m_sizeRows; }
    const std::vector<QAction*>& cropShapeRows() const { return m_shapeRows; }
    ui::CanvasToolbarButton* cropButton() const { return m_crop; }
    ui::CanvasToolbarButton* textButton() const { return m_text; }
    ui::CanvasToolbarMenuLabel* cropShapeButton() const { return m_shape; }
    QMenu* cropShapeMenu() const { return m_shapeMenu; }
    ui::CanvasToolbarButton* resetButton() const { return m_reset; }
    ui::CanvasToolbarButton* cancelButton() const { return m_cancel; }
    ui::CanvasToolbarPrimaryButton* applyButton() const { return m_apply; }
    QSize sizeHint() const override;

private:
    // Tells the owner, then makes the change; `response` is the spring a page switch it causes
    // crossfades on.
    void command(double response, const std::function<void()>& change);
    void refresh();
    void buildMenus();
    void refreshMenus();

    AnnotationEditorModel& m_model;
    std::function<void()> m_onEditorAction;
    std::optional<double> m_glyphRatio;
    ui::CanvasToolbar* m_normal;
    ui::CanvasToolbar* m_cropping;
    ui::CanvasToolbarMenuLabel* m_size;
    QMenu* m_sizeMenu;
    ui::CanvasToolbarButton* m_crop;
    ui::CanvasToolbarButton* m_text;
    ui::CanvasToolbarMenuLabel* m_shape;
    QMenu* m_shapeMenu;
    ui::CanvasToolbarButton* m_reset;
    ui::CanvasToolbarButton* m_cancel;
    ui::CanvasToolbarPrimaryButton* m_apply;
    std::vector<QAction*> m_sizeRows;   // the picker's rows, in order
    std::vector<QAction*> m_shapeRows;  // the crop shapes, in order
    ui::ChangeFade* m_pageFade = nullptr;
    std::optional<double> m_commandResponse;  // while a command runs
};

}  // namespace annotation
