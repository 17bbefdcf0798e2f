#include "ui/widgets/InspectorContext.h"

namespace ui {

void InspectorPanelState::setOpenPage(std::optional<std::string> page) {
    if (page == m_openPage) return;
    m_openPage = std::move(page);
    emit openPageChanged();
}

void InspectorPanelState::offerHeaderAccessory(QWidget* accessory) {
    if (!accessory || m_accessory) return;
    m_accessory = accessory;
    emit headerAccessoryChanged();
}

}  // namespace ui
