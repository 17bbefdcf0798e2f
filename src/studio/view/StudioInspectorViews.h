#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QImage>
#include <QWidget>

#include "studio/inspector/StudioPageRow.h"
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

// A part of the side panel whose content is built again when a model property it watches
// changes (and `isStale()` agrees). The old content goes once the event is over: it may hold
// the control whose click caused the change. A subclass calls rebuild() at the end of its
// constructor.
class StudioModelView : public QWidget {
    Q_OBJECT
public:
    StudioModelView(RecordingStudioModel& model, std::vector<StudioProperty> watched, QWidget* parent = nullptr);
    RecordingStudioModel& model() const { return m_model; }

protected:
    // Fills the new content's column.
    virtual void build(QWidget* body, QVBoxLayout* column) = 0;
    // Whether what the content shows changed; always, unless a subclass knows better.
    virtual bool isStale() { return true; }
    void rebuild();

    RecordingStudioModel& m_model;

private:
    std::vector<StudioProperty> m_watched;
    QVBoxLayout* m_stack;
    QWidget* m_body = nullptr;
};

// Adds a group to `column` and hands back the column of its controls.
QVBoxLayout* addGroupColumn(const std::string& title, const ui::InspectorContext& context, QWidget* accessory,
                            QWidget* body, QVBoxLayout* column);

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

private:
    ui::LookChips* m_chips;
};

// One row of a side-panel list: a still with a numbered badge in the tint, the name with an
// optional detail chip, a subtitle, the duration, and an accessory shown (and clickable) only
// while the row is selected or hovered. A click elsewhere on the row runs `action`.
class TimelineListRow : public QWidget {
    Q_OBJECT
public:
    struct Fields {
        int number = 1;
        QColor tint;
        std::string name;
        std::string title;
        std::string duration;
        std::optional<std::string> detail;
        bool isSelected = false;
        std::optional<QImage> still;
    };
    TimelineListRow(Fields fields, std::function<void()> action, QWidget* accessory, QWidget* parent = nullptr);
    const Fields& fields() const { return m_fields; }
    QWidget* accessory() const { return m_accessory; }
    bool showsAccessory() const;
    QSize sizeHint() const override { return {300, 52}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeAccessory();
    Fields m_fields;
    std::function<void()> m_action;
    QWidget* m_accessory;
    bool m_hovered = false;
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
