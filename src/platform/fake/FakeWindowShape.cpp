#include "platform/fake/FakeWindowShape.h"

#include <algorithm>

namespace platform {

void FakeWindowShape::setInputRegion(QWindow* window, const std::vector<QRect>& rects) {
    m_regions[window] = rects;
    ++m_updates[window];
}

void FakeWindowShape::clearInputRegion(QWindow* window) {
    m_regions.erase(window);
}

void FakeWindowShape::showOnAllDesktops(QWindow* window) {
    if (!isOnAllDesktops(window))
        m_allDesktops.push_back(window);
}

std::optional<std::vector<QRect>> FakeWindowShape::inputRegion(const QWindow* window) const {
    const auto it = m_regions.find(window);
    if (it == m_regions.end())
        return std::nullopt;
    return it->second;
}

int FakeWindowShape::inputRegionUpdates(const QWindow* window) const {
    const auto it = m_updates.find(window);
    return it == m_updates.end() ? 0 : it->second;
}

bool FakeWindowShape::isOnAllDesktops(const QWindow* window) const {
    return std::find(m_allDesktops.begin(), m_allDesktops.end(), window) != m_allDesktops.end();
}

}  // namespace platform
