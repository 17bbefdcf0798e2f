#include "notch/view/NotchHostingView.h"

#include "notch/NotchState.h"

namespace notch {

namespace {

QRectF grown(const QRectF& rect) {
    constexpr double slop = NotchHostingView::kHitSlop;
    return rect.adjusted(-slop, -slop, slop, slop);
}

}  // namespace

NotchHostingView::NotchHostingView(const NotchState& state, QWidget* parent)
    : QWidget(parent), m_state(state) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void NotchHostingView::setRootView(QWidget* root) {
    if (m_root == root)
        return;
    delete m_root;
    m_root = root;
    if (m_root) {
        m_root->setParent(this);
        m_root->setGeometry(rect());
        m_root->show();
    }
}

bool NotchHostingView::acceptsMouse(const QPointF& point) const {
    for (const QRectF& rect : m_state.interactiveRects()) {
        if (grown(rect).contains(point))
            return true;
    }
    return false;
}

std::vector<QRect> NotchHostingView::inputRegion() const {
    std::vector<QRect> region;
    region.reserve(m_state.interactiveRects().size());
    for (const QRectF& rect : m_state.interactiveRects())
        region.push_back(grown(rect).toAlignedRect());
    return region;
}

void NotchHostingView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_root)
        m_root->setGeometry(rect());
}

}  // namespace notch
