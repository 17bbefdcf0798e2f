#include "studio/view/StudioCardBackground.h"

#include <QPaintEvent>
#include <QPainter>

#include "ui/DesignTokens.h"
#include "ui/widgets/StudioSurfaces.h"

namespace studio {

StudioCardBackground::StudioCardBackground(double radius, double opacity, QWidget* parent)
    : QWidget(parent), m_radius(radius), m_opacity(opacity) {
    ui::castStudioCardShadow(this, radius);
}

void StudioCardBackground::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    ui::paintStudioCardBackground(painter, QRectF(rect()), m_radius, m_opacity, this, event->rect());
}

StudioCanvasBarPlate::StudioCanvasBarPlate(QWidget* parent) : QWidget(parent) {}

void StudioCanvasBarPlate::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ui::alpha(ui::tokens::textPrimary.resolve(this), 0.05));
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
}

StudioAmbientFloor::StudioAmbientFloor(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StudioAmbientFloor::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    ui::paintStudioAmbientFloor(painter, QRectF(rect()), this);
}

}  // namespace studio
