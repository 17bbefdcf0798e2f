#pragma once

#include <functional>
#include <string>

#include <QSizeF>

#include "ui/widgets/EditorCapsule.h"

class QLabel;
class QMenu;
class QToolButton;

namespace ui {
class EditorCircleButton;
}

namespace annotation {

class AnnotationEditorModel;
struct AnnotationCanvasViewport;

// What the zoom control shows for a viewport: the percentage (100 before the canvas is laid
// out) and which steps are possible.
struct ZoomControlState {
    std::string percentText;
    bool canZoomIn = false;
    bool canZoomOut = false;
};
ZoomControlState zoomControlState(const AnnotationCanvasViewport& viewport);

// The zoom over the editor canvas: zoom out, a menu behind the percentage, zoom in. It holds no
// zoom of its own: it follows the model's viewport and changes it through the model.
class AnnotationZoomControl : public ui::EditorCapsule {
    Q_OBJECT

public:
    explicit AnnotationZoomControl(AnnotationEditorModel& model, QWidget* parent = nullptr);

    ui::EditorCircleButton* zoomOutButton() const { return m_out; }
    ui::EditorCircleButton* zoomInButton() const { return m_in; }
    QToolButton* menuButton() const { return m_menuButton; }
    QMenu* menu() const { return m_menu; }
    // The percentage as drawn now: it counts to a new value while `menuButton()->text()` holds it.
    QString shownPercentText() const;

private:
    void refresh();

    AnnotationEditorModel& m_model;
    ui::EditorCircleButton* m_out;
    ui::EditorCircleButton* m_in;
    QToolButton* m_menuButton;
    QMenu* m_menu;
};

// The keyboard button over the canvas; the editor hands in what shows its shortcuts.
class EditorShortcutsButton : public ui::EditorCapsule {
    Q_OBJECT

public:
    explicit EditorShortcutsButton(std::function<void()> action, QWidget* parent = nullptr);
    ui::EditorCircleButton* button() const { return m_button; }

private:
    ui::EditorCircleButton* m_button;
};

// "640 × 480 px": a size in whole pixels (fractions dropped) on the floating surface.
class CropResolutionBadge : public ui::EditorCapsule {
    Q_OBJECT

public:
    explicit CropResolutionBadge(QWidget* parent = nullptr);
    void setPixelSize(QSizeF size);
    static std::string text(QSizeF size);
    QString shownText() const;

private:
    QLabel* m_label;
};

}  // namespace annotation
