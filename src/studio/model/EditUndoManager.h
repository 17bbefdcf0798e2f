#pragma once

#include <functional>
#include <string>
#include <vector>

namespace studio {

// The Studio's undo stack in registration form: an edit registers the handler that takes it
// back, and that handler, while it runs, registers its own inverse, which becomes the redo (and
// a redo's registration becomes the undo again). A new edit outside undo and redo clears the
// redo steps.
//
// Registrations made while one user event is handled form one step: the first opens a group
// (and calls the group-opened hook, which arranges closeGroup() for when control returns to
// the event loop); later ones join it, and the step takes the last action name given. Undoing a
// step runs its handlers newest first, and what they register is one redo step. Main thread
// only.
class EditUndoManager {
public:
    using Handler = std::function<void()>;

    // Called when a registration opens a new group outside undo and redo.
    void setGroupOpenedHook(std::function<void()> hook) { m_groupOpened = std::move(hook); }

    void registerUndo(std::string actionName, Handler handler);
    // Ends the open group, so the next registration starts a new step.
    void closeGroup() { m_groupOpen = false; }
    [[nodiscard]] bool isGroupOpen() const { return m_groupOpen; }

    [[nodiscard]] bool canUndo() const { return !m_undo.empty(); }
    [[nodiscard]] bool canRedo() const { return !m_redo.empty(); }
    // The name of the step undo() would run; empty without one.
    [[nodiscard]] std::string undoActionName() const { return canUndo() ? m_undo.back().name : std::string(); }
    [[nodiscard]] std::string redoActionName() const { return canRedo() ? m_redo.back().name : std::string(); }
    [[nodiscard]] std::size_t undoCount() const { return m_undo.size(); }
    [[nodiscard]] bool isUndoing() const { return m_mode == Mode::undoing; }
    [[nodiscard]] bool isRedoing() const { return m_mode == Mode::redoing; }

    // Both close the open group first.
    void undo();
    void redo();
    void removeAllActions();

private:
    struct Step {
        std::string name;
        std::vector<Handler> handlers;  // in registration order
    };
    enum class Mode { idle, undoing, redoing };

    void run(std::vector<Step>& from, Mode mode);

    std::vector<Step> m_undo;
    std::vector<Step> m_redo;
    Mode m_mode = Mode::idle;
    bool m_groupOpen = false;
    // While undoing or redoing: the inverse step has been started.
    bool m_inverseOpen = false;
    std::function<void()> m_groupOpened;
};

}  // namespace studio
