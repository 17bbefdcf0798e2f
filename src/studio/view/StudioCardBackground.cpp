#include "studio/view/StudioCardBackground.h"

#include <QPainter>

#include "ui/widgets/StudioSurfaces.h"

namespace studio {

StudioCardBackground::StudioCardBackground(double radius, double opacity, QWidget* parent)
    : QWidget(parent), m_radius(radius), m_opacity(opacity) {}

void StudioCardBackground::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    ui::paintStudioCardBackground(painter, QRectF(rect()), m_radius, m_opacity, this);
}

StudioAmbientFloor::StudioAmbientFloor(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StudioAmbientFloor::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    ui::paintStudioAmbientFloor(painter, QRectF(rect()), this);
}

}  // namespace studio
