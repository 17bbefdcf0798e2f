#pragma once

#include <array>
#include <string>

#include <QAbstractButton>
#include <QPainterPath>
#include <QPolygonF>

#include "studio/zoom/CardAngle.h"
#include "studio/zoom/ZoomCue.h"
#include "ui/widgets/EditorChrome.h"

namespace studio {

// The outline of how a zoom of `style` rises, holds and falls back in `rect`: each slope is
// `ramp` wide (at most 32 % of the width; none for a cut), the hold `depth` of the height
// (held to 0.1...1). A snappy zoom overshoots by an eighth of its rise where there is room.
QPainterPath zoomRampPath(zoom::ZoomStyle style, double ramp, double depth, const QRectF& rect);

// The card outline of the angle picture in `rect`: a 160 × 100 card projected under the
// preset's zoom angle, the shorter of two opposite edges drawn shorter by 2.5 times its
// foreshortening, at most 24 % of the side. Flat gives the rectangle inset by 0.75.
QPolygonF angleGlyphOutline(zoom::TiltPreset preset, const QRectF& rect);
// The outline filled in `color` at 30 % and stroked 1.1 wide in `color`.
void paintAngleGlyph(QPainter& painter, zoom::TiltPreset preset, const QRectF& rect, const QColor& color);

// A tile of the zoom look pickers: a small picture over a title, on a rounded fill of 13 %
// when selected, 11 % hovered and 7 % otherwise, outlined while selected; picture and title in
// the primary text colour when selected, else the secondary. The whole tile takes the click,
// which only reports it: the tile never selects itself.
class ZoomLookTile : public QAbstractButton {
    Q_OBJECT
public:
    // `height`: 8 points above the picture's frame, the picture and its title, 8 below.
    ZoomLookTile(const std::string& title, bool isSelected, int height, QWidget* parent = nullptr);
    bool isSelected() const { return m_selected; }
    bool isHovered() const { return m_hovered; }
    // The fill's opacity now.
    double fillOpacity() const;
    // The tint of picture and title now.
    QColor tint() const;
    QSize sizeHint() const override { return {60, height()}; }
    QSize minimumSizeHint() const override { return {40, height()}; }

protected:
    // The picture in its frame, in the tile's tint.
    virtual void paintGlyph(QPainter& painter, const QRectF& frame, const QColor& tint) = 0;
    // Where the picture goes.
    virtual QRectF glyphFrame() const = 0;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    bool m_selected;
    bool m_hovered = false;
    ui::EditorPressFeedback m_press;
};

// One zoom motion: the ramp silhouette of its style over its title.
class ZoomMotionTile : public ZoomLookTile {
    Q_OBJECT
public:
    ZoomMotionTile(zoom::ZoomStyle style, const std::string& title, bool isSelected, QWidget* parent = nullptr);
    zoom::ZoomStyle style() const { return m_style; }

protected:
    void paintGlyph(QPainter& painter, const QRectF& frame, const QColor& tint) override;
    QRectF glyphFrame() const override;

private:
    zoom::ZoomStyle m_style;
};

// One zoom angle: the tilted screen over the preset's title, with help saying what it does.
class StudioAngleTile : public ZoomLookTile {
    Q_OBJECT
public:
    StudioAngleTile(zoom::TiltPreset preset, bool isSelected, QWidget* parent = nullptr);
    zoom::TiltPreset preset() const { return m_preset; }

protected:
    void paintGlyph(QPainter& painter, const QRectF& frame, const QColor& tint) override;
    QRectF glyphFrame() const override;

private:
    zoom::TiltPreset m_preset;
};

// "Flat", "Left", "Right", "Lean", "Forward", "Float", "Iso left", "Iso right", "Hero".
std::string angleTileTitle(zoom::TiltPreset preset);
// "No turn - only the zoom", else "Turn the screen <title in lower case> during this zoom".
std::string angleTileHelp(zoom::TiltPreset preset);

}  // namespace studio
