#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "studio/document/CursorStyle.h"
#include "studio/document/RecordingMusicSettings.h"
#include "studio/document/RecordingStudioStyle.h"
#include "studio/inspector/CursorPictures.h"
#include "studio/inspector/StudioModelView.h"

namespace ui {
class EditorSwitch;
class InspectorMenuRow;
class InspectorSwitch;
class PillPicker;
class RichSlider;
}  // namespace ui

namespace studio {

class StudioEmptyState;

// Whether new recordings may film the pointer as data, and the way to ask for it. Empty hooks:
// always allowed, nothing to ask.
struct StudioCursorServices {
    std::function<bool()> isInputMonitoringGranted;
    std::function<void()> requestInputMonitoring;
};

// The side panel's cursor section. For a recording whose pointer the Studio draws from the
// recorded pointer data: "Show cursor", the preview, the style tiles and "Size" (group
// "Cursor"), "Motion", "Tilt while moving" and "Hide when still" ("Movement"), and "Squish on
// click", the ripple and the click sound ("Clicks"); everything but "Show cursor" is disabled
// while the pointer is hidden. For a pointer filmed into the picture: the click sound (when
// presses were recorded) and a notice saying why it can't be restyled. Look changes are the
// model's grouped "Change Look" step; the ripple switch and the click sound make none.
class StudioCursorSection : public StudioModelView {
    Q_OBJECT
public:
    StudioCursorSection(RecordingStudioModel& model, StudioCursorServices services,
                        const ui::InspectorContext& context, QWidget* parent = nullptr);

    // The operations its controls call.
    void setShowsCursor(bool on);
    void setCursorStyle(CursorStyle style);
    void setCursorSmoothing(CursorSmoothing smoothing);
    void setClickSound(RecordingClickSound sound);

    // The controls, for tests and screenshots; null where the recording has none.
    ui::EditorSwitch* showCursor() const { return m_c.showCursor; }
    StudioCursorPreview* preview() const { return m_c.preview; }
    const std::vector<CursorStyleTile*>& styleTiles() const { return m_c.tiles; }
    QWidget* styleGrid() const { return m_c.grid; }
    ui::RichSlider* size() const { return m_c.size; }
    QWidget* movementGroup() const { return m_c.movement; }
    QWidget* clicksGroup() const { return m_c.clicks; }
    ui::InspectorMenuRow* motion() const { return m_c.motion; }
    ui::InspectorSwitch* tilt() const { return m_c.tilt; }
    ui::InspectorSwitch* hideWhenStill() const { return m_c.hideIdle; }
    ui::InspectorSwitch* squish() const { return m_c.squish; }
    ui::InspectorSwitch* ripple() const { return m_c.ripple; }
    ui::RichSlider* rippleSize() const { return m_c.rippleSize; }
    ui::InspectorSwitch* clickSound() const { return m_c.clickSound; }
    ui::PillPicker* soundPicker() const { return m_c.soundPicker; }
    StudioEmptyState* notice() const { return m_c.notice; }

protected:
    void build(QWidget* body, QVBoxLayout* column) override;
    bool isStale() override;

private:
    void buildDrawnPointer(QWidget* body, QVBoxLayout* column);
    void buildFilmedPointer(QWidget* body, QVBoxLayout* column);
    void addClickSound(QWidget* parent, QVBoxLayout* stack);
    void changeStyle(const std::function<void(RecordingStudioStyle&)>& change);
    ui::InspectorSwitch* styleSwitch(const char* title, const char* help, bool RecordingStudioStyle::*field,
                                     QWidget* parent);

    StudioCursorServices m_services;
    ui::InspectorContext m_context;
    // The look the preview showed last, so that a box built anew springs over from it.
    std::optional<StudioCursorPreview::Look> m_previewLook;
    // The controls of the content shown now; all null again when it is built anew.
    struct Controls {
        ui::EditorSwitch* showCursor = nullptr;
        StudioCursorPreview* preview = nullptr;
        std::vector<CursorStyleTile*> tiles;
        QWidget* grid = nullptr;
        ui::RichSlider* size = nullptr;
        QWidget* movement = nullptr;
        QWidget* clicks = nullptr;
        ui::InspectorMenuRow* motion = nullptr;
        ui::InspectorSwitch* tilt = nullptr;
        ui::InspectorSwitch* hideIdle = nullptr;
        ui::InspectorSwitch* squish = nullptr;
        ui::InspectorSwitch* ripple = nullptr;
        ui::RichSlider* rippleSize = nullptr;
        ui::InspectorSwitch* clickSound = nullptr;
        ui::PillPicker* soundPicker = nullptr;
        StudioEmptyState* notice = nullptr;
    };
    Controls m_c;
};

}  // namespace studio
