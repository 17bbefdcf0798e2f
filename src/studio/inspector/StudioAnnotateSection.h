#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "foundation/Uuid.h"
#include "studio/inspector/StudioAnnotateEdits.h"
#include "studio/model/StudioProperty.h"
#include "ui/widgets/InspectorContext.h"

class QAbstractButton;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace ui {
class ChoiceTile;
class InspectorGroup;
class RichSlider;
}  // namespace ui

namespace studio {

class ImageFrameTile;
class RecordingStudioModel;
class StudioAnnotationColorRow;
class StudioAnnotationRow;

// What the annotate section is handed besides the model.
struct StudioAnnotateServices {
    // The sidebar's focus state of the text field: true while the field has the keyboard, and
    // set before the field of a label just added takes it.
    bool& isTextFocused;
    // Asks for the picture of an image mark; the model adds the mark once one is chosen.
    std::function<void()> chooseImage;
};

// The sidebar's annotate section. Without a selected mark it shows the kind tiles that add a
// mark at the playhead and, once there are marks, the list of them by start time; with one it
// shows that mark's editor: a way back to the list, the kind's own controls (words, colour,
// size, picture frame, corners, opacity), the entrance and the part of the video it shows in.
// It keeps no data: every control reads the model and writes through its annotation
// operations. Typing and slider drags are runs of live edits that end as one undo step; every
// other change is one step by itself. Main thread only.
class StudioAnnotateSection : public QWidget {
    Q_OBJECT

public:
    // How long after adding a label its field takes the keyboard.
    static constexpr int kFocusDelayMilliseconds = 60;

    StudioAnnotateSection(RecordingStudioModel& model, StudioAnnotateServices services,
                          const ui::InspectorContext& context, QWidget* parent = nullptr);

    // The mark whose editor is shown; none while the list is.
    [[nodiscard]] const std::optional<foundation::Uuid>& shownAnnotation() const { return m_shown; }

    // The list state's controls, for tests; empty or null in the editor.
    [[nodiscard]] const std::vector<ui::ChoiceTile*>& kindTiles() const { return m_kindTiles; }
    [[nodiscard]] ui::InspectorGroup* addGroup() const { return m_addGroup; }
    [[nodiscard]] ui::InspectorGroup* listGroup() const { return m_listGroup; }
    [[nodiscard]] const std::vector<StudioAnnotationRow*>& rows() const { return m_rows; }

    // The editor's controls, for tests; null or empty in the list and for kinds without them.
    [[nodiscard]] QAbstractButton* backButton() const { return m_back; }
    [[nodiscard]] ui::InspectorGroup* kindGroup() const { return m_kindGroup; }
    [[nodiscard]] QAbstractButton* removeButton() const { return m_remove; }
    [[nodiscard]] QLineEdit* textField() const { return m_textField; }
    [[nodiscard]] StudioAnnotationColorRow* colorRow() const { return m_colorRow; }
    [[nodiscard]] StudioAnnotationColorRow* glowRow() const { return m_glowRow; }
    // "Size", "Thickness", "Dim", "Corners" or "Opacity".
    [[nodiscard]] ui::RichSlider* slider(const std::string& title) const;
    [[nodiscard]] const std::vector<ImageFrameTile*>& frameTiles() const { return m_frameTiles; }
    [[nodiscard]] const std::vector<ui::ChoiceTile*>& animationTiles() const { return m_animationTiles; }
    [[nodiscard]] ui::InspectorGroup* showsGroup() const { return m_showsGroup; }
    [[nodiscard]] QLabel* lengthLabel() const { return m_length; }
    [[nodiscard]] QLabel* fromTime() const { return m_fromTime; }
    [[nodiscard]] QLabel* untilTime() const { return m_untilTime; }
    [[nodiscard]] QAbstractButton* fromButton() const { return m_fromButton; }
    [[nodiscard]] QAbstractButton* untilButton() const { return m_untilButton; }
    [[nodiscard]] QLabel* cutNote() const { return m_cutNote; }
    // The kind's controls now on show, in order.
    [[nodiscard]] std::vector<StudioAnnotateControl> shownControls() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Slider {
        StudioAnnotationSlider spec;
        ui::RichSlider* view = nullptr;
    };
    // One row of the list as it is drawn, to know when it must be drawn again.
    struct ListEntry {
        render::StudioAnnotation annotation;
        std::optional<double> time;
        bool isSelected = false;
        bool operator==(const ListEntry&) const = default;
    };

    void modelChanged(StudioProperty property);
    [[nodiscard]] std::vector<ListEntry> listEntries() const;
    void rebuild();
    void clearControls();
    void buildList(QVBoxLayout* stack);
    void buildEditor(QVBoxLayout* stack, const render::StudioAnnotation& annotation);
    void buildKindControls(ui::InspectorGroup& group, const render::StudioAnnotation& annotation);
    void buildAnimations(QVBoxLayout* stack, const render::StudioAnnotation& annotation);
    void buildTiming(QVBoxLayout* stack);
    QWidget* titledRow(const QString& title, QWidget* control, QWidget* parent) const;
    void refreshEditor();
    void refreshTiming();
    void addAnnotation(render::StudioAnnotationKind kind);

    RecordingStudioModel& m_model;
    StudioAnnotateServices m_services;
    ui::InspectorContext m_context;
    QWidget* m_content = nullptr;
    std::optional<foundation::Uuid> m_shown;
    std::vector<ListEntry> m_listShown;

    std::vector<ui::ChoiceTile*> m_kindTiles;
    ui::InspectorGroup* m_addGroup = nullptr;
    ui::InspectorGroup* m_listGroup = nullptr;
    std::vector<StudioAnnotationRow*> m_rows;

    QAbstractButton* m_back = nullptr;
    ui::InspectorGroup* m_kindGroup = nullptr;
    QAbstractButton* m_remove = nullptr;
    QLineEdit* m_textField = nullptr;
    QWidget* m_colorLine = nullptr;
    StudioAnnotationColorRow* m_colorRow = nullptr;
    QWidget* m_glowLine = nullptr;
    StudioAnnotationColorRow* m_glowRow = nullptr;
    std::vector<Slider> m_sliders;
    QWidget* m_frameGrid = nullptr;
    std::vector<ImageFrameTile*> m_frameTiles;
    QLabel* m_blurNote = nullptr;
    std::vector<ui::ChoiceTile*> m_animationTiles;
    ui::InspectorGroup* m_showsGroup = nullptr;
    QLabel* m_length = nullptr;
    QWidget* m_timingRows = nullptr;
    QLabel* m_fromTime = nullptr;
    QLabel* m_untilTime = nullptr;
    QAbstractButton* m_fromButton = nullptr;
    QAbstractButton* m_untilButton = nullptr;
    QLabel* m_cutNote = nullptr;
};

}  // namespace studio
