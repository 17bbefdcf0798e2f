#include "ui/widgets/EditorCapsule.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "ui/widgets/EditorChrome.h"

namespace ui {

EditorCapsule::EditorCapsule(int endInset, QWidget* parent) : QWidget(parent) {
    m_row = new QHBoxLayout(this);
    m_row->setSpacing(0);
    m_row->setSizeConstraint(QLayout::SetFixedSize);
    m_row->setContentsMargins(kShadowRoom + endInset, kShadowRoom + 3, kShadowRoom + endInset, kShadowRoomBelow + 3);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QRectF EditorCapsule::surfaceRect() const {
    return QRectF(rect()).adjusted(kShadowRoom, kShadowRoom, -kShadowRoom, -kShadowRoomBelow);
}

void EditorCapsule::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF surface = surfaceRect();
    paintEditorSurface(p, surface, surface.height() / 2, 10, this);
}

}  // namespace ui
