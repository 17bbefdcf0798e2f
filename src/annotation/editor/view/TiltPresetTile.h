#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QPainterPath>
#include <QTimer>
#include <functional>
#include <optional>

#include "annotation/editor/look/AnnotationBackgroundSettings.h"
#include "annotation/editor/look/TiltPreset.h"
#include "ui/TileEmphasis.h"
#include "ui/widgets/EditorChrome.h"

namespace annotation {

class LookBackdropPicture;

// The button of one tilt preset: a small picture of the look with the card tilted by the
// preset, on the current backdrop (the default one when the look has none), and the preset's
// title under it. It never selects itself: the owner sets `isSelected` after its action. Its
// fill and border ease with the pointer's hover and spring to a new selection (at once with
// reduce motion).
class TiltPresetTile : public QAbstractButton {
    Q_OBJECT

public:
    TiltPresetTile(TiltPreset preset, AnnotationBackgroundStyle backdrop, bool isSelected,
                   QWidget* parent = nullptr);

    TiltPreset preset() const { return m_preset; }
    void setBackdrop(AnnotationBackgroundStyle backdrop);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    bool isHovered() const { return m_emphasis.isHovered(); }
    // The hover and selection as they show now, and a frame of their movement.
    const ui::TileEmphasis& emphasis() const { return m_emphasis; }
    void stepMotion(double seconds);
    // The screenshot copy the thumbnail shows; none draws the placeholder lines.
    void setLookPicture(std::optional<QImage> picture);
    // The look the thumbnail draws.
    AnnotationBackgroundSettings thumbnailSettings() const;
    // The fill as it shows now: the tile fill, eased towards the hovered fill and sprung
    // towards the selected one.
    QColor fillColor() const;

    QSize sizeHint() const override { return {84, 82}; }
    QSize minimumSizeHint() const override { return {40, 82}; }

protected:
    // Only the rounded tile takes clicks, not its corners.
    bool hitButton(const QPoint& position) const override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QPainterPath tileShape() const;

    TiltPreset m_preset;
    AnnotationBackgroundStyle m_backdrop;
    bool m_selected;
    ui::TileEmphasis m_emphasis;
    QTimer m_tick;
    std::optional<QImage> m_picture;
    LookBackdropPicture* m_backdropPicture;
    ui::EditorPressFeedback m_press{0.95, this};
};

}  // namespace annotation
