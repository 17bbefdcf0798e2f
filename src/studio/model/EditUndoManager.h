#pragma once

#include <functional>
#include <string>
#include <vector>

namespace studio {

// The Studio's undo stack in registration form: an edit registers the step that takes it
// back, and that step, while it runs, registers its own inverse, which becomes the redo (and a
// redo's registration becomes the undo again). A new edit outside undo and redo clears the
// redo steps. Main thread only.
class EditUndoManager {
public:
    using Handler = std::function<void()>;

    void registerUndo(std::string actionName, Handler handler);

    [[nodiscard]] bool canUndo() const { return !m_undo.empty(); }
    [[nodiscard]] bool canRedo() const { return !m_redo.empty(); }
    // The name of the step undo() would run; empty without one.
    [[nodiscard]] std::string undoActionName() const { return canUndo() ? m_undo.back().name : std::string(); }
    [[nodiscard]] std::string redoActionName() const { return canRedo() ? m_redo.back().name : std::string(); }
    [[nodiscard]] bool isUndoing() const { return m_mode == Mode::undoing; }
    [[nodiscard]] bool isRedoing() const { return m_mode == Mode::redoing; }

    void undo();
    void redo();
    void removeAllActions();

private:
    struct Step {
        std::string name;
        Handler handler;
    };
    enum class Mode { idle, undoing, redoing };

    std::vector<Step> m_undo;
    std::vector<Step> m_redo;
    Mode m_mode = Mode::idle;
};

}  // namespace studio
