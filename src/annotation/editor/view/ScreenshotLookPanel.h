#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "annotation/editor/LookPanelLogic.h"
#include "annotation/editor/look/AnnotationBackgroundSettings.h"
#include "notch/NotchNotice.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace platform {
class Defaults;
}
namespace ui {
class EditorSwitch;
class InspectorCard;
class InspectorGroup;
class InspectorMenuRow;
class RichSlider;
}  // namespace ui

namespace annotation {

class AccentTextButton;
class AlignmentPad;
class AnnotationBackgroundPresetStore;
class AnnotationEditorModel;
class AnnotationWallpaperStore;
class BackdropPicker;
class FirstLookCard;
class SavedLookTile;
class WindowFrameTile;

// What the Look panel uses besides the editor model. Everything given by reference outlives
// the panel.
struct LookPanelHost {
    platform::Defaults& defaults;  // the backdrop picker's favourites
    AnnotationBackgroundPresetStore& presets;
    // The user's recent pictures; none offers none.
    AnnotationWallpaperStore* wallpapers = nullptr;
    // Called before each edit: the editor ends typing in the inspector's text fields.
    std::function<void()> onEditorAction;
    // Asks for a backdrop picture of the user's own.
    std::function<void()> onPickImage;
    std::function<void(notch::NotchNotice)> showNotice;
    // Asks for the name of a look to save; nothing given: the "Save Look" prompt.
    std::function<std::optional<std::string>(QWidget*)> promptForName;
};

// The Look tab of the screenshot inspector: saved looks with "Start over", the backdrop with
// its switch and picker, the card's padding, corners and shadow, the window frame with its
// colour, outline, address and the card's position, and the backdrop's blur and grain. It
// reads every value from the model's look and stores the whole look only when an edit changes
// it; it remembers the last backdrop shown so that switching the background back on restores
// it. Main thread only.
class ScreenshotLookPanel : public QWidget {
    Q_OBJECT

public:
    ScreenshotLookPanel(AnnotationEditorModel& model, LookPanelHost host, QWidget* parent = nullptr);

    // The screenshot copy the thumbnails show (the inspector lends it); by default the panel
    // makes its own from the model's picture whenever the picture's file changes.
    void setLookPicture(std::optional<QImage> picture);

    void setBackgroundEnabled(bool enabled);
    void selectBackdrop(const AnnotationBackgroundStyle& style);
    void startOver();
    void setShadowStyle(AnnotationShadowStyle style);
    void selectWindowFrame(AnnotationWindowFrame frame);
    void setWindowFrameTone(AnnotationWindowFrameTone tone);
    void setFrameOutline(FrameOutline outline);
    void setBrowserAddress(const std::string& address);
    void selectAlignment(AnnotationBackgroundAlignment alignment);
    void saveCurrentLook();
    void applySavedLook(const AnnotationBackgroundPreset& preset);
    void deleteSavedLook(const AnnotationBackgroundPreset& preset);

    const std::optional<AnnotationBackgroundStyle>& lastBackdrop() const { return m_lastBackdrop; }
    AccentTextButton* startOverButton() const { return m_startOver; }
    ui::EditorSwitch* backgroundSwitch() const { return m_backgroundSwitch; }
    BackdropPicker* backdropPicker() const { return m_picker; }
    // "Padding", "Corners", "Shadow", "Blur", "Grain".
    ui::RichSlider* slider(const QString& title) const;
    QWidget* frameCard() const;
    QLabel* frameNote() const { return m_frameNote; }
    ui::InspectorMenuRow* shadowStyleRow() const { return m_shadowStyle; }
    ui::InspectorGroup* windowGroup() const { return m_windowGroup; }
    ui::InspectorGroup* blurGroup() const { return m_blurGroup; }
    const std::vector<WindowFrameTile*>& frameTiles() const { return m_frameTiles; }
    QWidget* addressRow() const { return m_addressRow; }
    QLineEdit* addressField() const { return m_address; }
    ui::InspectorMenuRow* frameToneRow() const { return m_frameTone; }
    ui::InspectorMenuRow* outlineRow() const { return m_outline; }
    AlignmentPad* alignmentPad() const { return m_pad; }
    FirstLookCard* firstLookCard() const { return m_firstLook; }
    const std::vector<SavedLookTile*>& savedLookTiles() const { return m_savedTiles; }
    QWidget* addLookTile() const { return m_addLook; }

private:
    void paintAddressField();
    void refresh();
    void refreshPicture();
    void rebuildSavedLooks();
    void refreshSavedLookSelection();
    // An animated edit (the look spring) after the editor action; a plain store.
    void edit(const std::function<void(AnnotationBackgroundSettings&)>& change);
    void store(const std::function<void(AnnotationBackgroundSettings&)>& change);
    std::optional<LookTransition> lookSpring() const;
    ui::RichSlider* addSlider(ui::InspectorCard* card, const QString& title, double hi,
                              double defaultValue, std::function<std::string(double)> text,
                              double AnnotationBackgroundSettings::*field);
    QWidget* buildWindowSection(ui::InspectorGroup* group);

    AnnotationEditorModel& m_model;
    LookPanelHost m_host;
    std::optional<AnnotationBackgroundStyle> m_lastBackdrop;
    std::optional<QImage> m_picture;
    bool m_lendsPicture = false;

    AccentTextButton* m_startOver = nullptr;
    QWidget* m_savedContent = nullptr;
    QVBoxLayout* m_savedColumn = nullptr;
    QPointer<QWidget> m_savedBody;
    FirstLookCard* m_firstLook = nullptr;
    std::vector<SavedLookTile*> m_savedTiles;
    QWidget* m_addLook = nullptr;
    ui::EditorSwitch* m_backgroundSwitch = nullptr;
    BackdropPicker* m_picker = nullptr;
    struct BoundSlider {
        QString title;
        ui::RichSlider* slider;
        double AnnotationBackgroundSettings::*field;
    };
    std::vector<BoundSlider> m_sliders;
    ui::InspectorCard* m_frameCard = nullptr;
    QLabel* m_frameNote = nullptr;
    ui::InspectorMenuRow* m_shadowStyle = nullptr;
    ui::InspectorGroup* m_windowGroup = nullptr;
    ui::InspectorGroup* m_blurGroup = nullptr;
    std::vector<WindowFrameTile*> m_frameTiles;
    QWidget* m_addressRow = nullptr;
    QLineEdit* m_address = nullptr;
    ui::InspectorMenuRow* m_frameTone = nullptr;
    ui::InspectorMenuRow* m_outline = nullptr;
    AlignmentPad* m_pad = nullptr;
};

}  // namespace annotation
