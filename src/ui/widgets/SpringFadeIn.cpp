#include "ui/widgets/SpringFadeIn.h"

#include <algorithm>

#include <QGraphicsOpacityEffect>
#include <QWidget>

#include "ui/Motion.h"

namespace ui {

SpringFadeIn::SpringFadeIn(SpringCurve spring, QObject* parent)
    : QObject(parent),
      m_spring(spring),
      m_motion(new MotionAnimation(
          [this](double value) {
              if (m_effect) m_effect->setOpacity(std::clamp(value, 0.0, 1.0));
          },
          1, this)) {
    connect(m_motion, &MotionAnimation::finished, this, [this] {
        if (!m_effect) return;
        if (auto* content = qobject_cast<QWidget*>(m_effect->parent())) content->setGraphicsEffect(nullptr);
    });
}

void SpringFadeIn::fadeIn(QWidget* content) {
    if (!content) return;
    if (m_effect) m_effect->setOpacity(1);
    auto* effect = new QGraphicsOpacityEffect(content);
    effect->setOpacity(0);
    content->setGraphicsEffect(effect);
    m_effect = effect;
    m_motion->jumpTo(0);
    m_motion->animateTo(1, m_spring);
}

double SpringFadeIn::opacity() const { return m_effect ? m_effect->opacity() : 1.0; }

}  // namespace ui
