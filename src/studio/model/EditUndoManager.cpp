#include "studio/model/EditUndoManager.h"

#include <utility>

namespace studio {

void EditUndoManager::registerUndo(std::string actionName, Handler handler) {
    Step step{std::move(actionName), std::move(handler)};
    switch (m_mode) {
    case Mode::undoing:
        m_redo.push_back(std::move(step));
        break;
    case Mode::redoing:
        m_undo.push_back(std::move(step));
        break;
    case Mode::idle:
        m_undo.push_back(std::move(step));
        m_redo.clear();
        break;
    }
}

void EditUndoManager::undo() {
    if (m_undo.empty() || m_mode != Mode::idle) return;
    Step step = std::move(m_undo.back());
    m_undo.pop_back();
    m_mode = Mode::undoing;
    step.handler();
    m_mode = Mode::idle;
}

void EditUndoManager::redo() {
    if (m_redo.empty() || m_mode != Mode::idle) return;
    Step step = std::move(m_redo.back());
    m_redo.pop_back();
    m_mode = Mode::redoing;
    step.handler();
    m_mode = Mode::idle;
}

void EditUndoManager::removeAllActions() {
    m_undo.clear();
    m_redo.clear();
}

}  // namespace studio
