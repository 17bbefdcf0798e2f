#pragma once

#include <QPixmap>
#include <QWidget>

#include "ui/Motion.h"

namespace ui {

// Shows a change of a view's content as a crossfade: `begin()` takes a picture of the view as
// it looks just before the change and lays it over the new content, fading out along a curve.
// It covers the whole view and takes no input; under reduce motion nothing shows.
class ChangeFade final : public QWidget {
    Q_OBJECT

public:
    // Covers `view`, which owns it.
    explicit ChangeFade(QWidget* view);

    // Takes the view's picture now (call it just before changing the content) and fades it out
    // along `curve`, unless `reduceMotion` is on. A change during a fade starts from its picture.
    void begin(MotionValue::Curve curve, bool reduceMotion);
    bool isFading() const { return isVisible() || m_opacity->isMoving(); }
    // The opacity of the old picture now, 0 … 1.
    double opacity() const { return m_opacity->value(); }
    MotionAnimation* fade() const { return m_opacity; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_view;
    QPixmap m_picture;
    MotionAnimation* m_opacity;
};

}  // namespace ui
