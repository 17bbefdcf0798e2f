#pragma once

#include <functional>
#include <optional>

#include <QImage>
#include <QRectF>
#include <QWidget>

#include "studio/model/StudioTimelineBlocks.h"
#include "studio/zoom/ZoomCue.h"

class QPainter;

namespace studio {

// The texts of a zoom row: "Zoom 3", the block's times joined by an en dash without spaces
// ("0:01.5–0:04.0"), and the help, which ends ", skipped - click to change it" for a skipped
// zoom.
QString zoomListRowTitle(int number);
QString zoomListRowTimeRange(const RecordingZoomTimelineBlock& block);
QString zoomListRowHelp(int number, bool isEnabled);

// The 56 × 34 miniature of a zoom's framing: the still (or a dark grey), dimmed outside the part
// the zoom brings into the frame, that part outlined in white, and a pointer mark in it unless
// the zoom is pinned to a spot. A skipped zoom's miniature is grey and faded.
class ZoomListStill : public QWidget {
    Q_OBJECT
public:
    static constexpr double width = 56;
    static constexpr double height = 34;

    ZoomListStill(zoom::ZoomCue cue, std::optional<QImage> still, bool isSelected, QWidget* parent = nullptr);

    // The part of the miniature the zoom shows, in its points: 1/zoom of each side (a zoom below
    // 1 counts as 1), round the pinned point or the middle, held inside the miniature.
    static QRectF zoomRect(const zoom::ZoomCue& cue);
    // Draws the miniature with its top-left corner at the painter's origin; `context` gives the
    // appearance.
    static void paint(QPainter& painter, const zoom::ZoomCue& cue, const std::optional<QImage>& still,
                      bool isSelected, const QWidget* context);

    QSize sizeHint() const override { return {int(width), int(height)}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    zoom::ZoomCue m_cue;
    std::optional<QImage> m_still;
    bool m_isSelected;
};

// One zoom of the side panel's zoom list: its framing miniature, "Zoom N" over its times, and
// the depth chip with a chevron, which give way to `accessory` while the row is selected. A
// click runs `action`; the row never changes the model itself. The accessory is the caller's,
// shown only on the selected row (it may be null).
class ZoomListRow : public QWidget {
    Q_OBJECT
public:
    ZoomListRow(int number, RecordingZoomTimelineBlock block, bool isSelected, std::optional<QImage> still,
                std::function<void()> action, QWidget* accessory, QWidget* parent = nullptr);

    int number() const { return m_number; }
    const RecordingZoomTimelineBlock& block() const { return m_block; }
    bool isSelected() const { return m_isSelected; }
    bool isHovered() const { return m_hovered; }
    QWidget* accessory() const { return m_accessory; }
    ZoomListStill* miniature() const { return m_miniature; }

    QSize sizeHint() const override { return {300, 46}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeChildren();
    // Where the row button ends: before the accessory while selected, else the trailing padding.
    double buttonRight() const;

    int m_number;
    RecordingZoomTimelineBlock m_block;
    bool m_isSelected;
    std::function<void()> m_action;
    QWidget* m_accessory;
    ZoomListStill* m_miniature;
    bool m_hovered = false;
};

}  // namespace studio
