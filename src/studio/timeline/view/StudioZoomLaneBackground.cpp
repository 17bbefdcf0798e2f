#include "studio/timeline/view/StudioZoomLaneBackground.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "studio/timeline/view/StudioLaneBlock.h"
#include "ui/DesignTokens.h"
#include "ui/SymbolIcons.h"

namespace studio {

StudioZoomLaneBackground::StudioZoomLaneBackground(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StudioZoomLaneBackground::setHint(std::optional<QString> hint, std::string hintSymbol) {
    m_hint = std::move(hint);
    m_hintSymbol = std::move(hintSymbol);
    update();
}

void StudioZoomLaneBackground::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor label = ui::isDark(this) ? QColor(Qt::white) : QColor(Qt::black);
    constexpr double kRadius = 13;
    const QRectF r = rect();
    const double radius = std::min({kRadius, r.width() / 2, r.height() / 2});
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    painter.fillPath(path, ui::alpha(label, 0.03));
    if (!m_hint) return;
    const QFont font = studioLaneFont(11, QFont::Medium);
    const QFontMetricsF metrics(font);
    constexpr double kSymbol = 12;
    constexpr double kSpacing = 5;
    const double width = kSymbol + kSpacing + metrics.horizontalAdvance(*m_hint);
    double x = r.center().x() - width / 2;
    const QColor grey = ui::tokens::textTertiary.resolve(this);
    ui::paintSymbol(painter, m_hintSymbol, QRectF(x, r.center().y() - kSymbol / 2, kSymbol, kSymbol), grey);
    painter.setFont(font);
    painter.setPen(grey);
    painter.drawText(QPointF(x + kSymbol + kSpacing, r.center().y() + (metrics.ascent() - metrics.descent()) / 2),
                     *m_hint);
}

}  // namespace studio
