#pragma once

#include <QImage>
#include <QPointF>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "annotation/editor/look/AnnotationBackgroundSettings.h"
#include "annotation/editor/look/TiltPreset.h"

class QLabel;

namespace ui {
class EditorSwitch;
class InspectorMenuRow;
class RichSlider;
}  // namespace ui

namespace annotation {

class AccentTextButton;
class AnnotationEditorModel;
class MovePad;
class SmallSymbolButton;
class TiltPresetTile;

// The Tilt tab of the screenshot inspector: the nine tilt presets as tiles, five camera
// sliders, the move pad with its recentre button, Reset, and the focus blur with its shape and
// two sliders. It keeps no state: every value is read from the model's look, and each edit
// stores the whole look only when it differs. Main thread only.
class ScreenshotTiltPanel : public QWidget {
    Q_OBJECT

public:
    explicit ScreenshotTiltPanel(AnnotationEditorModel& model, QWidget* parent = nullptr);

    // Called before each edit (the editor ends typing in the inspector's text fields).
    std::function<void()> onEditorAction;
    // The screenshot copy the tiles show (the inspector lends it); by default the panel makes
    // its own from the model's picture whenever the picture's file changes.
    void setLookPicture(std::optional<QImage> picture);

    void applyPreset(TiltPreset preset);
    void resetCamera();
    void recentre();
    void setPan(QPointF pan);
    void setFocusBlurEnabled(bool enabled);
    void setFocusBlurShape(AnnotationProgressiveBlurMode mode);

    const std::vector<TiltPresetTile*>& tiles() const { return m_tiles; }
    // "Turn", "Lean", "Roll", "Zoom", "Depth", "Strength", "Sharp area".
    ui::RichSlider* slider(const QString& title) const;
    AccentTextButton* resetButton() const { return m_reset; }
    SmallSymbolButton* recentreButton() const { return m_recentre; }
    QLabel* moveState() const { return m_moveState; }
    MovePad* movePad() const { return m_pad; }
    ui::EditorSwitch* focusBlurSwitch() const { return m_blurSwitch; }
    QWidget* focusBlurContent() const { return m_blurContent; }
    ui::InspectorMenuRow* shapeRow() const { return m_shape; }

private:
    void refresh();
    void refreshPicture();
    // Calls onEditorAction, then stores the changed copy when it differs.
    void edit(const std::function<void(AnnotationBackgroundSettings&)>& change);
    // Stores the changed copy when it differs (sliders call onEditorAction themselves).
    void store(const std::function<void(AnnotationBackgroundSettings&)>& change);
    ui::RichSlider* addSlider(QWidget* card, const QString& title, double lo, double hi,
                              double defaultValue, std::optional<double> fillOrigin,
                              std::function<std::string(double)> text,
                              std::function<double(const AnnotationBackgroundSettings&)> read,
                              std::function<void(AnnotationBackgroundSettings&, double)> write);

    AnnotationEditorModel& m_model;
    std::optional<QImage> m_picture;
    bool m_lendsPicture = false;
    std::vector<TiltPresetTile*> m_tiles;
    struct BoundSlider {
        QString title;
        ui::RichSlider* slider;
        std::function<double(const AnnotationBackgroundSettings&)> read;
    };
    std::vector<BoundSlider> m_sliders;
    AccentTextButton* m_reset = nullptr;
    SmallSymbolButton* m_recentre = nullptr;
    QLabel* m_moveState = nullptr;
    MovePad* m_pad = nullptr;
    ui::EditorSwitch* m_blurSwitch = nullptr;
    QWidget* m_blurContent = nullptr;
    ui::InspectorMenuRow* m_shape = nullptr;
};

}  // namespace annotation
