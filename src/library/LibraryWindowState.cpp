#include "library/LibraryWindowState.h"

namespace library {

void LibraryWindowState::setPage(Page page) {
    if (page == m_page) return;
    m_page = page;
    emit pageChanged();
}

void LibraryWindowState::showSettings() {
    if (m_page.showsCaptures()) setPage(Page::settingsPage(SettingsSection::capture));
}

}  // namespace library
