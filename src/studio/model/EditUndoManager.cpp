#include "studio/model/EditUndoManager.h"

#include <ranges>
#include <utility>

namespace studio {

void EditUndoManager::registerUndo(std::string actionName, Handler handler) {
    if (m_mode != Mode::idle) {
        std::vector<Step>& target = m_mode == Mode::undoing ? m_redo : m_undo;
        if (!m_inverseOpen || target.empty()) {
            target.push_back(Step{{}, {}});
            m_inverseOpen = true;
        }
        target.back().name = std::move(actionName);
        target.back().handlers.push_back(std::move(handler));
        return;
    }
    m_redo.clear();
    if (!m_groupOpen || m_undo.empty()) {
        m_undo.push_back(Step{{}, {}});
        m_groupOpen = true;
        if (m_groupOpened) m_groupOpened();
    }
    m_undo.back().name = std::move(actionName);
    m_undo.back().handlers.push_back(std::move(handler));
}

void EditUndoManager::run(std::vector<Step>& from, Mode mode) {
    m_groupOpen = false;
    if (from.empty() || m_mode != Mode::idle) return;
    Step step = std::move(from.back());
    from.pop_back();
    m_mode = mode;
    m_inverseOpen = false;
    for (auto& handler : std::views::reverse(step.handlers)) handler();
    m_inverseOpen = false;
    m_mode = Mode::idle;
}

void EditUndoManager::undo() { run(m_undo, Mode::undoing); }

void EditUndoManager::redo() { run(m_redo, Mode::redoing); }

void EditUndoManager::removeAllActions() {
    m_undo.clear();
    m_redo.clear();
    m_groupOpen = false;
}

}  // namespace studio
