#include "studio/view/StudioToolGroup.h"

#include <QHBoxLayout>
#include <QPainter>

#include "ui/DesignTokens.h"

namespace studio {

namespace {

constexpr int kDividerHeight = 14;
constexpr int kDividerSpace = 3;

}  // namespace

StudioToolGroup::StudioToolGroup(QWidget* parent) : QWidget(parent), m_row(new QHBoxLayout(this)) {
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(2);
}

void StudioToolGroup::addWidget(QWidget* widget) { m_row->addWidget(widget, 0, Qt::AlignVCenter); }

StudioToolGroupDivider::StudioToolGroupDivider(QWidget* parent) : QWidget(parent) {
    setFixedSize(1 + 2 * kDividerSpace, kDividerHeight);
}

void StudioToolGroupDivider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(QRectF(kDividerSpace, 0, 1, kDividerHeight), ui::tokens::hairline.resolve(this));
}

}  // namespace studio
