#include "annotation/editor/view/AnnotationEditorCommands.h"

#include <chrono>
#include <memory>
#include <system_error>
#include <utility>

#include <QPointer>
#include <QString>

#include "annotation/editor/AnnotationEditorModel.h"
#include "annotation/editor/view/AnnotationEditorEnvironment.h"
#include "foundation/Uuid.h"
#include "library/ScreenshotExport.h"
#include "library/ScreenshotHistoryStore.h"
#include "platform/Pasteboard.h"
#include "platform/Workspace.h"
#include "preview/CloudUploadLink.h"

namespace annotation {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

AnnotationEditorCommands::AnnotationEditorCommands(AnnotationEditorModel& model,
                                                   AnnotationEditorEnvironment& environment,
                                                   QObject* parent)
    : QObject(parent), m_model(model), m_environment(environment) {}

bool AnnotationEditorCommands::isBusy() const {
    return m_isSaving || m_isUploading || m_model.isCommitting();
}

bool AnnotationEditorCommands::canUpload() const { return m_environment.uploader.isConfigured(); }

void AnnotationEditorCommands::setError(const std::string& prefix, const std::string& description) {
    m_model.setErrorMessage(prefix + description);
}

void AnnotationEditorCommands::prepareSharedImage(std::function<void(SharedImage)> done) {
    const std::optional<fs::path> source = m_model.sourceURL();
    if (!source) {
        done(std::optional<fs::path>());
        return;
    }
    QPointer<AnnotationEditorCommands> self = this;
    m_model.save([self, source, done = std::move(done)](AnnotationEditorModel::SaveResult result) {
        if (!self) return;
        if (!result) {
            done(std::unexpected(result.error().description));
            return;
        }
        if (const auto& saved = *result) {
            if (self->m_environment.refreshPreviewItem) self->m_environment.refreshPreviewItem(*saved, false);
            done(std::optional<fs::path>(*saved));
            return;
        }
        done(source);
    });
}

bool AnnotationEditorCommands::runSavingCommand(SavingCommand command) {
    if (!m_model.sourceURL() || isBusy()) return false;
    m_isSaving = true;
    emit stateChanged();
    if (command == SavingCommand::save)
        saveToExportFolder();
    else
        copyFinishedImage();
    return true;
}

void AnnotationEditorCommands::finishSaving() {
    m_isSaving = false;
    emit stateChanged();
}

void AnnotationEditorCommands::saveToExportFolder() {
    prepareSharedImage([this](SharedImage shared) {
        if (!shared) {
            setError("Couldn't save: ", shared.error());
            finishSaving();
            return;
        }
        if (!*shared) {
            finishSaving();
            return;
        }
        const fs::path& image = **shared;
        fs::path exported;
        std::error_code ignored;
        if (m_savedExportURL && fs::exists(*m_savedExportURL, ignored)) {
            if (auto written = m_environment.exporter.writeImageFile(image, *m_savedExportURL); !written) {
                setError("Couldn't save: ", written.error().description);
                finishSaving();
                return;
            }
            exported = *m_savedExportURL;
        } else {
            std::optional<std::string> name;
            if (m_model.sourceURL() && m_environment.modelServices.history)
                name = m_environment.modelServices.history->displayName(*m_model.sourceURL());
            auto copy = m_environment.exporter.exportScreenshot(image, name);
            if (!copy) {
                setError("Couldn't save: ", copy.error().description);
                finishSaving();
                return;
            }
            m_savedExportURL = *copy;
            exported = *copy;
        }
        if (m_environment.showNotice) m_environment.showNotice(notch::savedNotice(exported, m_environment.workspace));
        finishSaving();
    });
}

void AnnotationEditorCommands::copyFinishedImage() {
    prepareSharedImage([this](SharedImage shared) {
        if (!shared) {
            setError("Couldn't copy: ", shared.error());
        } else if (*shared) {
            if (auto copied = m_environment.exporter.copyImageFileToPasteboard(**shared); !copied) {
                setError("Couldn't copy: ", copied.error().description);
            } else if (m_environment.showNotice) {
                m_environment.showNotice({.symbol = "doc.on.doc", .title = "Copied", .duration = 2.2s});
            }
        }
        finishSaving();
    });
}

void AnnotationEditorCommands::requestLink() {
    if (!m_environment.uploader.isConfigured()) {
        if (m_environment.showNotice) {
            m_environment.showNotice({.symbol = "link",
                                      .title = "Links are coming soon",
                                      .detail = "For now, Copy or Save to share this screenshot.",
                                      .duration = 2.2s});
        }
        return;
    }
    const std::string name = m_model.sourceURL() ? m_model.sourceURL()->stem().string() : std::string();
    startUpload(name, m_environment.uploader.defaultSocialEnabled());
}

void AnnotationEditorCommands::startUpload(const std::string& name, bool socialEnabled) {
    if (!m_model.sourceURL() || isBusy()) return;
    const std::string trimmed = QString::fromStdString(name).trimmed().toStdString();
    const std::optional<std::string> title = trimmed.empty() ? std::nullopt : std::optional(trimmed);
    m_isUploading = true;
    emit stateChanged();
    const auto finish = [this] {
        m_isUploading = false;
        emit stateChanged();
    };
    prepareSharedImage([this, title, socialEnabled, finish](SharedImage shared) {
        if (!shared) {
            setError("Upload failed: ", shared.error());
            finish();
            return;
        }
        if (!*shared) {
            finish();
            return;
        }
        const fs::path image = **shared;
        QPointer<AnnotationEditorCommands> self = this;
        m_uploadID = foundation::Uuid::make();
        // The Link button shows how far the upload has got.
        auto following = std::make_shared<QMetaObject::Connection>(
            connect(&m_environment.uploader, &preview::CloudUploadLink::uploadsChanged, this,
                    &AnnotationEditorCommands::stateChanged));
        m_environment.uploader.upload(
            *m_uploadID, image, title, socialEnabled,
            [self, image, finish, following](std::optional<std::string> link, preview::CloudUploadFailure failure) {
                QObject::disconnect(*following);
                if (!self) return;
                self->m_uploadID.reset();
                if (link) {
                    self->m_environment.pasteboard.writeText(*link);
                    if (auto* history = self->m_environment.modelServices.history)
                        (void)history->setCloudURL(*link, image);
                    self->m_didCopyLink = true;
                    if (self->m_environment.showNotice)
                        self->m_environment.showNotice(
                            {.symbol = "link", .title = "Link copied", .detail = *link, .duration = 2.2s});
                } else if (!failure.cancelled) {
                    self->setError("Upload failed: ", failure.description);
                }
                finish();
            });
    });
}

std::optional<double> AnnotationEditorCommands::uploadProgress() const {
    if (!m_uploadID) return std::nullopt;
    return m_environment.uploader.uploadProgress(*m_uploadID);
}

void AnnotationEditorCommands::undoEdit() { m_model.undo(); }
void AnnotationEditorCommands::redoEdit() { m_model.redo(); }

void AnnotationEditorCommands::clearLinkCopied() {
    if (!m_didCopyLink) return;
    m_didCopyLink = false;
    emit stateChanged();
}

void AnnotationEditorCommands::configureCloseGuard(ui::EditorCloseGuard& guard) {
    QPointer<AnnotationEditorModel> model = &m_model;
    QPointer<AnnotationEditorCommands> self = this;
    guard.canClose = [model] { return !model || !model->isCommitting(); };
    guard.hasUnsavedChanges = [model] { return model && model->hasUnsavedChanges(); };
    guard.offersDelete = [] { return false; };
    guard.subject = ui::EditorCloseGuard::Subject::screenshot;
    guard.projectName = [model]() -> std::string {
        if (model && model->sourceURL()) return model->sourceURL()->filename().string();
        return "this screenshot";
    };
    guard.onDecision = [self](ui::EditorCloseGuard::Decision decision, std::function<void()> proceed) {
        if (self) self->resolveCloseDecision(decision, std::move(proceed));
    };
}

void AnnotationEditorCommands::resolveCloseDecision(ui::EditorCloseGuard::Decision decision,
                                                    std::function<void()> proceed) {
    switch (decision) {
    case ui::EditorCloseGuard::Decision::save: saveBeforeClosing(std::move(proceed)); break;
    case ui::EditorCloseGuard::Decision::discard:
        m_model.dropKeptEdits();
        m_model.reset();
        if (proceed) proceed();
        break;
    case ui::EditorCloseGuard::Decision::deleteProject:
    case ui::EditorCloseGuard::Decision::cancel: break;
    }
}

void AnnotationEditorCommands::saveBeforeClosing(std::function<void()> proceed) {
    if (!m_model.sourceURL()) {
        if (!m_model.hasUnsavedChanges()) {
            m_model.reset();
            if (proceed) proceed();
        }
        return;
    }
    QPointer<AnnotationEditorCommands> self = this;
    m_model.save([self, proceed = std::move(proceed)](AnnotationEditorModel::SaveResult result) {
        if (!self) return;
        if (!result) {
            self->setError("Failed to save annotation: ", result.error().description);
            return;
        }
        if (*result && self->m_environment.refreshPreviewItem)
            self->m_environment.refreshPreviewItem(**result, true);
        if (self->m_model.hasUnsavedChanges()) return;
        self->m_model.reset();
        if (proceed) proceed();
    });
}

}  // namespace annotation
