#include "studio/inspector/TranscriptFlowLayout.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

namespace studio {

TranscriptFlow TranscriptFlow::layOut(std::span<const QSizeF> items, std::optional<double> width,
                                      double spacingX, double spacingY, QPointF origin) {
    const double limit = width.value_or(defaultWidth);
    TranscriptFlow out;
    out.frames.reserve(items.size());
    double x = 0;
    double y = 0;
    double lineHeight = 0;
    for (const QSizeF& item : items) {
        if (x > 0 && x + item.width() > limit) {
            y += lineHeight + spacingY;
            x = 0;
            lineHeight = 0;
        }
        out.frames.emplace_back(origin + QPointF(x, y), item);
        x += item.width() + spacingX;
        lineHeight = std::max(lineHeight, item.height());
    }
    out.size = QSizeF(limit, y + lineHeight);
    return out;
}

TranscriptFlowLayout::TranscriptFlowLayout(double spacingX, double spacingY, QWidget* parent)
    : QLayout(parent), m_spacingX(spacingX), m_spacingY(spacingY) {}

TranscriptFlowLayout::~TranscriptFlowLayout() {
    for (QLayoutItem* item : m_items) delete item;
}

void TranscriptFlowLayout::addItem(QLayoutItem* item) { m_items.push_back(item); }

QLayoutItem* TranscriptFlowLayout::itemAt(int index) const {
    return index >= 0 && index < count() ? m_items[static_cast<std::size_t>(index)] : nullptr;
}

QLayoutItem* TranscriptFlowLayout::takeAt(int index) {
    if (index < 0 || index >= count()) return nullptr;
    QLayoutItem* item = m_items[static_cast<std::size_t>(index)];
    m_items.erase(m_items.begin() + index);
    return item;
}

TranscriptFlow TranscriptFlowLayout::flow(std::optional<double> width, QPointF origin) const {
    std::vector<QSizeF> sizes;
    sizes.reserve(m_items.size());
    for (const QLayoutItem* item : m_items) {
        if (const QWidget* widget = item->widget(); widget && widget->isHidden()) {
            sizes.emplace_back(0, 0);
            continue;
        }
        sizes.emplace_back(item->sizeHint());
    }
    return TranscriptFlow::layOut(sizes, width, m_spacingX, m_spacingY, origin);
}

int TranscriptFlowLayout::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    const double inner = std::max(0, width - m.left() - m.right());
    return static_cast<int>(std::ceil(flow(inner).size.height())) + m.top() + m.bottom();
}

QSize TranscriptFlowLayout::sizeHint() const {
    const QMargins m = contentsMargins();
    const QSizeF size = flow(std::nullopt).size;
    return {static_cast<int>(std::ceil(size.width())) + m.left() + m.right(),
            static_cast<int>(std::ceil(size.height())) + m.top() + m.bottom()};
}

QSize TranscriptFlowLayout::minimumSize() const {
    const QMargins m = contentsMargins();
    return {m.left() + m.right(), m.top() + m.bottom()};
}

void TranscriptFlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    const TranscriptFlow placed = flow(static_cast<double>(inner.width()), inner.topLeft());
    for (std::size_t i = 0; i < m_items.size(); ++i)
        m_items[i]->setGeometry(placed.frames[i].toAlignedRect());
}

}  // namespace studio
