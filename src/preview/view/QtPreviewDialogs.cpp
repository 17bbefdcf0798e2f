#include "preview/view/QtPreviewDialogs.h"
#include "ui/widgets/Alerts.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

namespace preview {

namespace {

QString nameFilter(platform::ImageFormat format) {
    switch (format) {
        case platform::ImageFormat::jpeg:
            return QStringLiteral("JPEG image (*.jpg *.jpeg)");
        case platform::ImageFormat::heic:
            return QStringLiteral("HEIC image (*.heic)");
        default:
            return QStringLiteral("PNG image (*.png)");
    }
}

}  // namespace

void QtPreviewDialogs::presentSavePanel(const SavePanelRequest& request,
                                        std::function<void(std::optional<fs::path>)> done) {
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);  // so it can carry the reason
    dialog.setWindowTitle(QString::fromStdString(request.title));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(nameFilter(request.format));
    // A name typed without an extension gets the format's: the file is written in that format.
    dialog.setDefaultSuffix(QString::fromStdString(request.extension));
    if (request.startFolder)
        dialog.setDirectory(QString::fromStdString(request.startFolder->string()));
    dialog.selectFile(QString::fromStdString(request.proposedName));
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        auto* message = new QLabel(QString::fromStdString(request.message), &dialog);
        message->setWordWrap(true);
        grid->addWidget(message, grid->rowCount(), 0, 1, grid->columnCount());
    }
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.activateWindow();
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        done(std::nullopt);
        return;
    }
    done(fs::path(dialog.selectedFiles().front().toStdString()));
}

void QtPreviewDialogs::presentAlert(const std::string& message, const std::string& informative) {
    ui::presentAlert(ui::AlertStyle::warning, message, informative);
}

}  // namespace preview
