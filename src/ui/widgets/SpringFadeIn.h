#pragma once

#include <QObject>
#include <QPointer>

#include "ui/DesignTokens.h"

class QGraphicsOpacityEffect;
class QWidget;

namespace ui {

class MotionAnimation;

// Brings a freshly shown widget in by fading it from clear to opaque on a spring (a panel's
// new page after a tab switch); the fade goes once it rests. A new fade-in takes over from the
// one running. Owned by its parent object. Main thread only.
class SpringFadeIn final : public QObject {
    Q_OBJECT

public:
    SpringFadeIn(SpringCurve spring, QObject* parent);

    void fadeIn(QWidget* content);
    MotionAnimation* motion() const { return m_motion; }
    // The opacity the content is drawn at now (1 when nothing fades).
    double opacity() const;

private:
    SpringCurve m_spring;
    MotionAnimation* m_motion;
    QPointer<QGraphicsOpacityEffect> m_effect;
};

}  // namespace ui
