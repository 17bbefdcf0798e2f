#include "notch/view/NotchSheetFrame.h"

#include <QPainter>
#include <QPainterPath>

#include "notch/NotchSheetLayout.h"
#include "notch/view/NotchTopBar.h"
#include "ui/DesignTokens.h"
#include "ui/RoundedRectPath.h"
#include "ui/widgets/AppearanceFollower.h"

namespace notch {

namespace {

namespace layout = sheet_layout;

}  // namespace

NotchSheetFrame::NotchSheetFrame(const NotchSurface& surface, const NotchGeometry& geometry,
                                 NotchState& state, const NotchSurfaceServices& services,
                                 QWidget* content, QWidget* parent)
    : QWidget(parent), m_topBar(new NotchTopBar(surface, geometry, state, services, this)),
      m_content(content) {
    ui::forceSurfaceAppearance(this, ui::Appearance::dark);
    setAttribute(Qt::WA_TranslucentBackground);
    if (m_content) {
        m_content->setParent(this);
        m_content->show();
    }
    m_topBar->raise();
}

QColor NotchSheetFrame::sheetFill() { return QColor(27, 27, 30); }

QRectF NotchSheetFrame::sheetRect() const {
    return QRectF(rect()).adjusted(layout::kSheetSideInset, layout::kSheetTopInset,
                                   -layout::kSheetSideInset, -layout::kSheetBottomInset);
}

void NotchSheetFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_topBar->setGeometry(0, 0, width(), m_topBar->height());
    if (m_content) {
        const int top = m_topBar->height();
        m_content->setGeometry(int(layout::kSheetSideInset), top,
                               width() - 2 * int(layout::kSheetSideInset),
                               height() - top - int(layout::kSheetBottomInset));
        // The content ends in the sheet's rounded bottom corners: nothing of it reaches past
        // them. Its top meets the bar, square.
        const QRectF bounds(QPointF(0, 0), QSizeF(m_content->size()));
        const double r = layout::kSheetRadius;
        // In the y-up terms of the outline, the visual bottom corners are its "top" ones.
        const QPainterPath outline = ui::roundedRectPath(bounds, {.topLeft = r, .topRight = r});
        m_content->setMask(QRegion(outline.toFillPolygon().toPolygon()));
    }
}

void NotchSheetFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath sheet;
    sheet.addRoundedRect(sheetRect(), layout::kSheetRadius, layout::kSheetRadius);
    painter.fillPath(sheet, sheetFill());
    m_topBar->paintOutlines(painter);
}

}  // namespace notch
