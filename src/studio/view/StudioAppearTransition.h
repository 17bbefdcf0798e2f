#pragma once

#include <QPointF>
#include <QWidget>

#include "ui/widgets/AppearTransition.h"

namespace studio {

// Shows and hides one widget with the scale-and-fade transition of the Studio's toolbars: it
// grows from 0.8 of its size about its centre while it fades in, and shrinks back while it
// fades out, following a spring (response 0.18 s, damping fraction 0.85); a widget on its way
// out is hidden once it has faded. Before its window is on screen, and under reduce motion, it
// shows and hides at once. Main thread; the widget owns it.
class StudioAppearTransition final : public ui::AppearTransition {
    Q_OBJECT

public:
    explicit StudioAppearTransition(QWidget* target)
        : ui::AppearTransition(target, 0.8, QPointF(0.5, 0.5), ui::SpringCurve{0.18, 0.85, 0.0}) {}
};

}  // namespace studio
