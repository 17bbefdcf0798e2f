#pragma once

#include <optional>

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QVariantAnimation>
#include <QWidget>

#include "studio/document/CursorStyle.h"
#include "ui/Motion.h"
#include "ui/widgets/EditorControls.h"

class QPainter;

namespace recorder {
struct CursorShapeGeometry;
}

namespace studio {

// The drawn arrow's outline in `rect`: the recorder's arrow for a length of the rectangle's
// height, moved to its top-left corner. The width is not used: the outline is always 0.58 of
// the height wide.
QPainterPath cursorArrowShape(const QRectF& rect);

// Draws one drawn pointer: an arrow fills `frame` (filled, then stroked with round joins); a
// circle sizes itself round the frame's centre, over its glow when it has one.
void paintCursorShapeView(QPainter& painter, const recorder::CursorShapeGeometry& shape, const QRectF& frame);

// The small picture of `style` in a choice tile, centred on `centre`; the parts without a colour
// of their own are drawn in `foreground`.
void paintCursorStyleGlyph(QPainter& painter, CursorStyle style, QPointF centre, const QColor& foreground);

// A choice tile whose glyph is the small picture of one pointer style.
class CursorStyleTile : public ui::ChoiceTile {
    Q_OBJECT
public:
    CursorStyleTile(CursorStyle style, const std::string& title, bool isSelected, QWidget* parent = nullptr);
    CursorStyle style() const { return m_style; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CursorStyle m_style;
};

// The live preview box at the top of the cursor section: a white miniature window on a faint
// ground with the pointer drawn as the video shows it (style, size, lean, click squish, click
// ring, hidden state). While on screen it pulses a click every 1.2 s: the ring grows from 0.6 to
// 1.6 of its size as it fades out, and a squishing pointer grows back from 0.85. A change of
// size, style or lean springs over (response 0.2 s, damping 0.85); the other values take effect
// at once. Under reduce motion nothing moves. Decorative: hidden from accessibility.
class StudioCursorPreview : public QWidget {
    Q_OBJECT
public:
    struct Look {
        double scale = 1.7;
        CursorStyle style = CursorStyle::mac;
        bool tilts = true;
        bool squishes = true;
        bool showsRipple = false;
        bool isHidden = false;
        bool operator==(const Look&) const = default;
    };
    // One drawn moment of the box: the look, how far the size, lean and style have come, and
    // where the click pulse is (0 at rest … 1, eased).
    struct Frame {
        Look look;
        double scale = 1.7;
        double tilt = 0;  // radians
        std::optional<CursorStyle> previousStyle;
        double styleMix = 1;  // 0 the previous style … 1 the look's
        double pulse = 0;
    };
    static constexpr double height = 88;
    static constexpr double tiltAngle = 0.13962634015954636;  // 8°
    static constexpr ui::SpringCurve spring{0.2, 0.85, 0.0};

    explicit StudioCursorPreview(Look look, QWidget* parent = nullptr);
    const Look& look() const { return m_look; }
    void setLook(Look look);
    // Starts from `previous` and springs to the current look, as if it had just changed: the
    // section builds a new box for each change of the look.
    void animateFrom(const Look& previous);
    // Whether the click pulse runs (false until the box is on screen).
    bool ripples() const { return m_ripples; }
    Frame frame() const;
    bool isAnimating() const;

    // Draws `frame` in `box`; `context` gives the appearance.
    static void paint(QPainter& painter, const QRectF& box, const Frame& frame, const QWidget* context);

    QSize sizeHint() const override { return {300, int(height)}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void springTo(const Look& look);

    Look m_look;
    bool m_ripples = false;
    QVariantAnimation m_pulse;
    ui::SpringValue m_scale;
    ui::SpringValue m_tilt;
    ui::SpringValue m_styleMix{1};
    std::optional<CursorStyle> m_previousStyle;
    ui::MotionTicker* m_ticker = nullptr;
};

}  // namespace studio
