#pragma once

#include <QImage>
#include <QUuid>
#include <QWidget>
#include <optional>
#include <vector>

#include "annotation/editor/look/AnnotationBackgroundSettings.h"
#include "motion/session/ScreenshotMotionSession.h"
#include "ui/widgets/InspectorContext.h"

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace ui {
class EditorSwitch;
class InspectorShuffleLabel;
class RichSlider;
}  // namespace ui

namespace annotation {

class AccentTextButton;
class MotionAimPad;
class MotionGlideRow;
class MotionShotRow;
class TiltPresetTile;

// What the Motion pages draw of the editor: the screenshot as previewed, its size and the
// current backdrop style.
// A column without margins, for the Motion pages' stacks.
QVBoxLayout* motionPageColumn(QWidget* owner, int spacing);

struct MotionPagePicture {
    std::optional<QImage> image;
    QSizeF imageSize;
    AnnotationBackgroundStyle backdrop;
};

// The Shots page of the Motion inspector: the shots in playing order with the moves between
// them, and the selected shot's aim, title, zoom, hold, hold-still flag and angle. It keeps
// nothing: it follows the session's plan and selection, and every edit goes through a session
// operation with the whole changed copy of the shot. Main thread only.
class MotionShotsPage : public QWidget {
    Q_OBJECT
public:
    MotionShotsPage(motion::ScreenshotMotionSession& session, MotionPagePicture picture,
                    const ui::InspectorContext& context, QWidget* parent = nullptr);

    // The group's accessory: the shot count, the film's length and "Add".
    QLabel* summary() const { return m_summary; }
    AccentTextButton* addButton() const { return m_add; }
    const std::vector<MotionShotRow*>& rows() const { return m_rows; }
    const std::vector<MotionGlideRow*>& glides() const { return m_glides; }
    // The selected shot's controls; hidden without a selection.
    QWidget* controls() const { return m_controls; }
    MotionAimPad* aimPad() const { return m_pad; }
    QLineEdit* titleField() const { return m_title; }
    ui::RichSlider* zoomSlider() const { return m_zoom; }
    ui::RichSlider* holdSlider() const { return m_hold; }
    ui::EditorSwitch* holdStillSwitch() const { return m_holdStill; }
    const std::vector<TiltPresetTile*>& angleTiles() const { return m_angles; }
    ui::InspectorShuffleLabel* shuffle() const { return m_shuffle; }

private:
    void refresh();
    void rebuildList();
    // The selected shot as shown now; none without a selection.
    std::optional<motion::MotionShot> selectedShot() const;
    void edit(const std::function<void(motion::MotionShot&)>& change, bool showingStart);

    motion::ScreenshotMotionSession& m_session;
    MotionPagePicture m_picture;
    QLabel* m_summary = nullptr;
    AccentTextButton* m_add = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listStack = nullptr;
    std::vector<QUuid> m_listedIDs;
    std::vector<MotionShotRow*> m_rows;
    std::vector<MotionGlideRow*> m_glides;
    QWidget* m_controls = nullptr;
    QLabel* m_shotHeading = nullptr;
    MotionAimPad* m_pad = nullptr;
    QLineEdit* m_title = nullptr;
    ui::RichSlider* m_zoom = nullptr;
    ui::RichSlider* m_hold = nullptr;
    ui::EditorSwitch* m_holdStill = nullptr;
    ui::InspectorShuffleLabel* m_shuffle = nullptr;
    std::vector<TiltPresetTile*> m_angles;
};

}  // namespace annotation
