#include "ui/widgets/EditorWindowCount.h"

#include <utility>

namespace ui {

void EditorWindowCount::setPreviewStack(std::function<void()> collapse, std::function<void()> expand) {
    m_collapse = std::move(collapse);
    m_expand = std::move(expand);
}

void EditorWindowCount::windowAppeared() {
    ++m_count;
    if (m_collapse) m_collapse();
}

void EditorWindowCount::windowDisappeared() {
    if (m_count >= 2) {
        --m_count;
        return;
    }
    m_count = 0;
    if (m_expand) m_expand();
}

EditorWindowCount& openEditorWindowCount() {
    static EditorWindowCount count;
    return count;
}

}  // namespace ui
