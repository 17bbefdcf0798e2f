#include "studio/inspector/StudioFilePanel.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>

#include "ui/DesignTokens.h"
#include "ui/widgets/FileFilters.h"
#include "ui/widgets/InspectorViews.h"

namespace studio {

void openFilePanel(QWidget* window, const std::string& title, const QString& nameFilter,
                   QStandardPaths::StandardLocation location, FileAnswer answer) {
    const QString purpose = QString::fromStdString(title);
    auto* panel = new QFileDialog(window, purpose, ui::filePanelFolder(purpose, location));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setNameFilter(nameFilter);
    QObject::connect(panel, &QFileDialog::finished, panel, [panel, answer = std::move(answer)](int result) {
        const QStringList files = panel->selectedFiles();
        if (result != QDialog::Accepted || files.isEmpty()) {
            answer(std::nullopt);
            return;
        }
        ui::rememberFilePanelFolder(panel->windowTitle(), files.front());
        answer(std::filesystem::path(files.front().toStdString()));
    });
    panel->open();
}

QString importableAudioFilter() { return ui::importableAudioFilter(); }

void chooseAudioFile(const FileChooser& chooser, QWidget* window, const std::string& title, FileAnswer answer) {
    if (chooser) {
        chooser(window, title, std::move(answer));
        return;
    }
    openFilePanel(window, title, importableAudioFilter(), QStandardPaths::MusicLocation, std::move(answer));
}

void revealFile(const std::function<void(const std::filesystem::path&)>& reveal, const std::filesystem::path& file) {
    if (reveal) {
        reveal(file);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file.parent_path().string())));
}

QLabel* makeImportErrorLine(QWidget* parent) {
    auto* line = new ui::TokenLabel(QString(), ui::tokens::systemOrange, parent);
    line->setFont(ui::interfaceFont(11.5, QFont::Normal));
    line->setWordWrap(true);
    line->hide();
    return line;
}

void showImportError(QLabel* line, const std::optional<std::string>& error) {
    line->setText(QString::fromStdString(error.value_or("")));
    line->setVisible(error.has_value());
}

}  // namespace studio
