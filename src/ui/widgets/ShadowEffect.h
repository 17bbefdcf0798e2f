#pragma once

#include <functional>
#include <optional>

#include <QGraphicsEffect>
#include <QMarginsF>
#include <QPainterPath>

#include "ui/Shadow.h"

class QWidget;

namespace ui {

// Draws a widget over the blurred shadow its shape casts (`paintShadow`), which may reach past
// the widget's own edges by `room`; the widget's parent must leave that room free, as it clips
// its children. `cast` answers the shape in the widget's coordinates with its shadow, or nothing
// while it casts none; it is asked at each paint, so call `update()` when its answer changes.
// Sets itself as `widget`'s effect. Main thread.
class ShadowEffect final : public QGraphicsEffect {
public:
    struct Cast {
        QPainterPath shape;
        ShadowStyle shadow;
    };

    ShadowEffect(QWidget& widget, std::function<std::optional<Cast>()> cast, QMarginsF room);

    QRectF boundingRectFor(const QRectF& rect) const override { return rect + m_room; }

    // Draws widget and shadow at `opacity`, moved by `offset` (a transition in or out); the
    // room must take the move too.
    void setPresence(double opacity, QPointF offset);

protected:
    void draw(QPainter* painter) override;

private:
    std::function<std::optional<Cast>()> m_cast;
    QMarginsF m_room;
    double m_opacity = 1;
    QPointF m_offset;
};

}  // namespace ui
