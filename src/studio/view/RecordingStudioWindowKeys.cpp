// The Studio window's keys and sheets: what a key does here, the export sheet, the shortcuts
// sheet and the picture picker for an image mark.

#include "studio/view/RecordingStudioWindow.h"

#include <QFile>
#include <QFileDialog>
#include <QImageReader>

#include "platform/Defaults.h"
#include "platform/KeyCodes.h"
#include "studio/model/RecordingStudioModel.h"
#include "studio/view/StudioExportEstimate.h"
#include "studio/view/StudioExportSheet.h"
#include "studio/view/StudioKeyHandling.h"
#include "studio/view/StudioTimelineEditor.h"
#include "studio/view/StudioTimelineToolbar.h"
#include "ui/Motion.h"
#include "ui/widgets/ChangeFade.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/EditorShortcutsSheet.h"
#include "ui/widgets/FileFilters.h"

namespace studio {

// --- Keys and sheets -------------------------------------------------------------------------

bool RecordingStudioWindow::exportRuleHolds() const {
    const auto share = m_model->shareState().kind;
    return m_model->isLoaded() && !m_model->isSessionFolderGone() &&
           m_model->exportState().kind != RecordingStudioExportState::Kind::exporting &&
           share != RecordingStudioShareState::Kind::rendering && share != RecordingStudioShareState::Kind::uploading;
}

bool RecordingStudioWindow::handleKeyDown(const ui::EditorKeyPress& press) {
    // With the recording's folder gone no key edits it: the keys go on to the page's button.
    if (m_model->isSessionFolderGone()) return false;
    StudioKeyContext context;
    context.isLoaded = m_model->isLoaded();
    context.isSplitMode = m_model->isSplitMode();
    context.zoomEnabled = m_model->zoomEnabled();
    context.currentTime = m_model->currentTime();
    context.duration = m_model->duration();
    context.canOpenExport = exportRuleHolds();
    context.hasSelectedCue = m_model->selectedCueID().has_value();
    context.hasSelectedZoom = m_model->selectedZoomCue().has_value();
    context.canDeleteSelection = m_model->canDeleteSelection();
    context.canJoinSelectedClip = m_model->canJoinSelectedClip();
    if (perform(studioKeyAction(press, context))) return true;
    const bool plain = (press.modifiers & platform::kKnownModifiers) == 0;
    // Space is the play button's.
    if (plain && press.keyCode == 49 && m_model->isLoaded()) {
        togglePlayback();
        return true;
    }
    // The crop face's keys: Escape cancels, Return crops.
    if (m_model->isCroppingVideo() && plain && press.keyCode == 53) {
        fadePreview(ui::SpringCurve{0.22, 0.85, 0});
        m_model->cancelVideoCrop();
        return true;
    }
    if (m_model->isCroppingVideo() && plain && (press.keyCode == 36 || press.keyCode == 76)) {
        fadePreview(ui::SpringCurve{0.22, 0.85, 0});
        m_model->applyVideoCrop();
        return true;
    }
    // Escape with nothing to end here goes on to the focused control, then to the window.
    if (plain && press.keyCode == 53) return handleExitCommand();
    return false;
}

bool RecordingStudioWindow::perform(const StudioKeyAction& action) {
    using Command = StudioKeyAction::Command;
    switch (action.command) {
    case Command::none: return false;
    case Command::showShortcuts: showShortcuts(); return true;
    case Command::openExport: requestExport(); return true;
    case Command::moveTo:
        m_model->pause();
        m_model->seek(action.time);
        return true;
    case Command::leaveSplitMode: m_model->setSplitMode(false); return true;
    case Command::enterSplitMode: m_model->setSplitMode(true); return true;
    case Command::deleteSelection: m_model->deleteSelection(); return true;
    case Command::addZoom: m_model->addZoom(m_model->currentTime()); return true;
    case Command::split: m_model->splitClip(m_model->currentTime()); return true;
    case Command::joinClip: m_model->joinSelectedClip(); return true;
    case Command::duplicateZoom:
        if (const auto cue = m_model->selectedZoomCue()) m_model->duplicateZoom(cue->id);
        return true;
    case Command::shuffleZoomAngle: m_model->turnSelectedZoomToRandomAngle(); return true;
    case Command::startPart: m_model->startPartAtPlayhead(); return true;
    case Command::endPart: m_model->endPartAtPlayhead(); return true;
    }
    return false;
}

void RecordingStudioWindow::fadePreview(const ui::MotionValue::Curve& curve) {
    QWidget* card = m_canvas ? m_canvas->parentWidget() : nullptr;
    if (!card) return;
    if (!m_previewFade) m_previewFade = new ui::ChangeFade(card);
    m_previewFade->begin(curve, ui::editorReduceMotion());
}

void RecordingStudioWindow::togglePlayback() {
    if (!m_model->isLoaded()) return;
    if (m_model->isPlaying())
        m_model->pause();
    else
        m_model->play();
}

bool RecordingStudioWindow::handleExitCommand() {
    if (m_model->isCroppingVideo() || !m_model->selectedAnnotationID()) return false;
    m_model->selectAnnotation(std::nullopt);
    return true;
}

void RecordingStudioWindow::requestExport() {
    if (!m_model->confirmSessionFolder() || !exportRuleHolds() || m_exportSheet) return;
    StudioExportSheet::Inputs inputs;
    inputs.duration = m_model->duration();
    inputs.canvasSize = m_model->canvasSize();
    if (const auto& range = m_model->exportRange()) {
        // A part shorter than half a second or covering the whole recording is no part.
        inputs.part = m_model->normalizedExportRange(range->lower, range->upper);
    }
    inputs.settings = m_model->exportSettings();
    inputs.gifOptions = GIFExportOptions::load(m_environment.defaults);
    inputs.format = StudioExportSheetRules::initialFormat(m_environment.defaults, inputs.settings);
    inputs.copiesToClipboard = m_environment.defaults.boolValue(StudioExportSheetRules::kCopiesToClipboardKey);
    StudioExportSheet::OnExport onExport;
    if (m_environment.exportRecording) {
        onExport = [this](const StudioExportChoice& choice, std::optional<TimeRange> part, bool copies) {
            m_environment.exportRecording(*m_model, choice, part, copies);
        };
    }
    m_exportSheet = new StudioExportSheet(std::move(inputs), m_environment.defaults, std::move(onExport), this);
    m_exportSheet->open();
}

void RecordingStudioWindow::showShortcuts() {
    if (m_shortcutsSheet) return;
    m_shortcutsSheet = new ui::EditorShortcutsSheet("Studio Shortcuts", studioShortcutGroups(), this);
    m_shortcutsSheet->setAttribute(Qt::WA_DeleteOnClose);
    m_shortcutsSheet->open();
}

namespace {

// The pictures an image annotation takes: every format the image readers know, plus SVG and
// PDF, which are drawn into a picture on import. File names here tell case apart, so each
// extension is offered in both cases ("PHOTO.JPG").
QString imageNameFilter() {
    QStringList extensions{QStringLiteral("svg"), QStringLiteral("pdf")};
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        extensions << QString::fromLatin1(format).toLower();
    }
    extensions.sort();
    extensions.removeDuplicates();
    QStringList patterns;
    for (const QString& extension : extensions) {
        patterns << QStringLiteral("*.") + extension << QStringLiteral("*.") + extension.toUpper();
    }
    return QStringLiteral("Images (%1)").arg(patterns.join(QLatin1Char(' ')));
}

}  // namespace

void RecordingStudioWindow::presentImagePicker() {
    if (m_imagePicker) {
        m_imagePicker->raise();
        m_imagePicker->activateWindow();
        return;
    }
    auto* picker = new QFileDialog(this, QStringLiteral("Choose an Image"),
                                   ui::filePanelFolder(QStringLiteral("Choose an Image"), QStandardPaths::PicturesLocation));
    picker->setObjectName("chooseImagePanel");
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->setAcceptMode(QFileDialog::AcceptOpen);
    picker->setFileMode(QFileDialog::ExistingFile);
    picker->setNameFilter(imageNameFilter());
    // The window is the context: a panel answered after the window went calls nothing.
    connect(picker, &QFileDialog::fileSelected, this, [this](const QString& file) {
        if (file.isEmpty()) return;
        ui::rememberFilePanelFolder(QStringLiteral("Choose an Image"), file);
        m_model->addImage(std::filesystem::path(QFile::encodeName(file).toStdString()));
    });
    m_imagePicker = picker;
    picker->open();
}

}  // namespace studio
