#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <QPointer>
#include <QRect>

#include "annotation/editor/view/AnnotationEditorEnvironment.h"
#include "annotation/editor/view/AnnotationEditorWindow.h"

namespace app {

// Opens screenshots in editor windows: one window per file (a file already open comes to the
// front). Main thread only.
class AnnotationEditorOpener {
public:
    explicit AnnotationEditorOpener(annotation::AnnotationEditorEnvironment environment);
    ~AnnotationEditorOpener();

    // Brings the file's window to the front, or opens one; a new window opens in `workArea`
    // (the work area of the screen the picture was taken on) when given.
    annotation::AnnotationEditorWindow* open(const std::filesystem::path& file,
                                             std::optional<QRect> workArea = std::nullopt);
    // The window showing `file`, if any.
    annotation::AnnotationEditorWindow* window(const std::filesystem::path& file) const;
    // The program ends without asking (a logout): every open editor keeps its unsaved edits
    // beside its screenshot, for the next opening.
    void keepUnsavedEdits();
    // Told of each window it makes, before the window shows (its application menu goes in).
    void setOnWindowMade(std::function<void(QMainWindow&)> made) { m_onWindowMade = std::move(made); }

private:
    annotation::AnnotationEditorEnvironment m_environment;
    std::function<void(QMainWindow&)> m_onWindowMade;
    std::map<std::string, QPointer<annotation::AnnotationEditorWindow>> m_windows;
};

}  // namespace app
