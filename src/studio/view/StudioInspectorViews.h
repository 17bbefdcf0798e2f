#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QImage>
#include <QWidget>

#include "studio/inspector/StudioModelView.h"
#include "studio/inspector/StudioPageRow.h"
#include "studio/inspector/TimelineListRow.h"
#include "studio/model/StudioProperty.h"
#include "studio/view/StudioSidebarRules.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/EditorControls.h"
#include "ui/widgets/InspectorContext.h"

class QLabel;
class QVBoxLayout;

namespace ui {
class LookChips;
}

namespace studio {

class RecordingStudioModel;

// The small capsule button in a side-panel group's header: a symbol and a short title, 24
// high; title and capsule grow more opaque while hovered, and a press shrinks it a little.
class StudioHeaderButton : public StudioHoverButton {
    Q_OBJECT
public:
    StudioHeaderButton(const std::string& title, const std::string& systemImage, std::function<void()> action,
                       QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string m_symbol;
    ui::EditorPressFeedback m_press;
};

// "Applies to" with the chips "All clips" and "Clip <n> only": whether a clip-scoped
// section's settings are the ones every clip shares or this clip's own. Picking the chip that
// is not selected calls `onChange` with the new value; the banner never changes itself.
class ClipScopeBanner : public QWidget {
    Q_OBJECT
public:
    ClipScopeBanner(int clipNumber, bool isOwn, const std::string& customizeHelp, std::function<void(bool)> onChange,
                    QWidget* parent = nullptr);
    ui::LookChips* chips() const { return m_chips; }
    // The clip took or gave back a look of its own: the choice glides there.
    void setOwn(bool isOwn);

private:
    void updateHelp();

    ui::LookChips* m_chips;
    std::string m_number;
    std::string m_customizeHelp;
    bool m_isOwn;
};

// The small picture of a keystroke-caption place: a screen outline with a keycap at the top or
// the bottom, or struck through for `off`, in `ink`, centred in `frame`.
void paintKeysPlaceGlyph(QPainter& painter, StudioKeys keys, const QRectF& frame, const QColor& ink);

// A choice tile whose glyph is the keys picture.
class KeysChoiceTile : public ui::ChoiceTile {
    Q_OBJECT
public:
    KeysChoiceTile(StudioKeys keys, bool isSelected, QWidget* parent = nullptr);
    StudioKeys keys() const { return m_keys; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StudioKeys m_keys;
};

}  // namespace studio
