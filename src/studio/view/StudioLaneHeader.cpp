#include "studio/view/StudioLaneHeader.h"

#include <QPainter>

#include "ui/DesignTokens.h"
#include "ui/SymbolIcons.h"

namespace studio {

namespace {

constexpr double kSymbolSize = 13;

}  // namespace

StudioLaneHeader::StudioLaneHeader(std::string symbol, std::string title, QWidget* parent)
    : QWidget(parent), m_symbol(std::move(symbol)), m_title(std::move(title)) {
    setToolTip(QString::fromStdString(m_title));
    setAccessibleName(QString::fromStdString(m_title));
}

void StudioLaneHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(QPointF(0, 0), QSizeF(size()));
    const QRectF symbol(area.center() - QPointF(kSymbolSize / 2, kSymbolSize / 2), QSizeF(kSymbolSize, kSymbolSize));
    ui::paintSymbol(painter, m_symbol, symbol, ui::tokens::textSecondary.resolve(this), ui::kSymbolMedium);
}

}  // namespace studio
