#include "app/AnnotationEditorOpener.h"

#include <utility>

#include <QTimer>

#include "annotation/editor/AnnotationEditorModel.h"
#include "ui/widgets/OpeningWindowPlacement.h"
#include "annotation/editor/look/ScratchImages.h"
#include "foundation/Memory.h"

namespace app {

namespace fs = std::filesystem;

namespace {
std::string keyFor(const fs::path& file) { return file.lexically_normal().string(); }
}  // namespace

AnnotationEditorOpener::AnnotationEditorOpener(annotation::AnnotationEditorEnvironment environment)
    : m_environment(std::move(environment)) {}

AnnotationEditorOpener::~AnnotationEditorOpener() {
    // Windows still open at exit go with the program; they must not outlive the environment.
    for (auto& [file, window] : m_windows) delete window.data();
}

annotation::AnnotationEditorWindow* AnnotationEditorOpener::window(const fs::path& file) const {
    const auto found = m_windows.find(keyFor(file));
    return found == m_windows.end() ? nullptr : found->second.data();
}

void AnnotationEditorOpener::keepUnsavedEdits() {
    for (auto& [file, window] : m_windows) {
        if (window) window->model().keepUnsavedEdits();
    }
}

annotation::AnnotationEditorWindow* AnnotationEditorOpener::open(const fs::path& file,
                                                                 std::optional<QRect> workArea) {
    if (auto* shown = window(file)) {
        shown->raise();
        shown->activateWindow();
        return shown;
    }
    std::erase_if(m_windows, [](const auto& entry) { return entry.second.isNull(); });
    auto* editor = new annotation::AnnotationEditorWindow(m_environment, file);
    m_windows[keyFor(file)] = editor;
    if (workArea) ui::setOpeningWorkArea(*editor, *workArea);
    // The window held the picture, its renders and its undo history: once it is gone, the
    // buffers its renders kept for reuse and the heap they leave are handed back rather than
    // kept for the next picture.
    QObject::connect(editor, &QObject::destroyed, [] {
        QTimer::singleShot(0, [] {
            annotation::releaseIdleScratchImages();
            foundation::returnFreedMemoryInBackground();
        });
    });
    if (m_onWindowMade) m_onWindowMade(*editor);
    editor->show();
    return editor;
}

}  // namespace app
