#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <QObject>

#include "foundation/Uuid.h"
#include "ui/widgets/EditorCloseGuard.h"

namespace annotation {

class AnnotationEditorModel;
struct AnnotationEditorEnvironment;

// The commands that take an edited screenshot out of its editor window: Save (a copy in the
// export folder, rewritten in place by later Saves of the same window), Copy, Link, Undo and
// Redo, and the answers to the close guard. Save, Copy and Link first save the editor's work
// through the model; success is a notch notice, failure the model's error message. One
// command at a time: a Save or Copy (or an upload) running makes the others do nothing.
// Results arrive only while this object lives. Main thread only.
class AnnotationEditorCommands : public QObject {
    Q_OBJECT

public:
    enum class SavingCommand { save, copy };

    AnnotationEditorCommands(AnnotationEditorModel& model, AnnotationEditorEnvironment& environment,
                             QObject* parent = nullptr);

    bool isSaving() const { return m_isSaving; }
    bool isUploading() const { return m_isUploading; }
    // How far the running upload has got (0…1); none before it sends or when none runs.
    std::optional<double> uploadProgress() const;
    bool didCopyLink() const { return m_didCopyLink; }
    const std::optional<std::filesystem::path>& savedExportURL() const { return m_savedExportURL; }
    // A command runs, or the model writes its work.
    bool isBusy() const;
    // Whether the endpoint for Link is set (the Link button shows only then).
    bool canUpload() const;

    // Starts a Save or Copy unless no screenshot is open or something runs; true when it did.
    bool runSavingCommand(SavingCommand command);
    // Uploads and copies the link, or says that links are coming when no endpoint is set.
    void requestLink();
    // The window's Undo and Redo: marks before crops, nothing while cropping.
    void undoEdit();
    void redoEdit();
    // Any edit of the marks or the look after "Link copied" returns the Link button.
    void clearLinkCopied();

    // The close guard's answer for the screenshot editor.
    void configureCloseGuard(ui::EditorCloseGuard& guard);
    void resolveCloseDecision(ui::EditorCloseGuard::Decision decision, std::function<void()> proceed);

signals:
    void stateChanged();

private:
    using SharedImage = std::expected<std::optional<std::filesystem::path>, std::string>;
    void prepareSharedImage(std::function<void(SharedImage)> done);
    void saveToExportFolder();
    void copyFinishedImage();
    // `title` is trimmed; nothing left means an upload without a title.
    void startUpload(const std::string& title, bool socialEnabled);
    void saveBeforeClosing(std::function<void()> proceed);
    void finishSaving();
    void setError(const std::string& prefix, const std::string& description);

    AnnotationEditorModel& m_model;
    AnnotationEditorEnvironment& m_environment;
    bool m_isSaving = false;
    bool m_isUploading = false;
    std::optional<foundation::Uuid> m_uploadID;  // the running upload's
    bool m_didCopyLink = false;
    std::optional<std::filesystem::path> m_savedExportURL;
};

}  // namespace annotation
