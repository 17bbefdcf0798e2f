#pragma once

#include <functional>

namespace ui {

// How many editor windows (screenshot editors and Studios) are on screen. Every window that
// comes on screen folds the preview cards away; when the last one leaves they come back. The
// app hands in what folding and unfolding do. Main thread only.
class EditorWindowCount {
public:
    void setPreviewStack(std::function<void()> collapse, std::function<void()> expand);

    void windowAppeared();
    void windowDisappeared();
    int count() const { return m_count; }

private:
    int m_count = 0;
    std::function<void()> m_collapse;
    std::function<void()> m_expand;
};

// The count of the running program.
EditorWindowCount& openEditorWindowCount();

}  // namespace ui
