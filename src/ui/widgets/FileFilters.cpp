#include "ui/widgets/FileFilters.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace ui {

QString importableAudioFilter() {
    // Any audio the decoder reads, then the named kinds: MP3, WAV, MPEG-4 audio, AIFF.
    return QStringLiteral(
        "Audio (*.mp3 *.wav *.wave *.m4a *.mp4 *.aac *.aif *.aiff *.aifc *.caf *.flac *.ogg *.oga *.opus "
        "*.wma *.ac3);;MP3 (*.mp3);;WAV (*.wav *.wave);;MPEG-4 audio (*.m4a *.mp4 *.aac);;AIFF (*.aif *.aiff "
        "*.aifc)");
}

namespace {

QHash<QString, QString>& chosenFolders() {
    static QHash<QString, QString> folders;  // main thread only
    return folders;
}

}  // namespace

QString filePanelFolder(const QString& purpose, QStandardPaths::StandardLocation location) {
    if (const QString chosen = chosenFolders().value(purpose); !chosen.isEmpty() && QDir(chosen).exists()) return chosen;
    const QString standard = QStandardPaths::writableLocation(location);
    if (!standard.isEmpty() && QDir(standard).exists()) return standard;
    return QDir::homePath();
}

void rememberFilePanelFolder(const QString& purpose, const QString& chosenFile) {
    if (!chosenFile.isEmpty()) chosenFolders().insert(purpose, QFileInfo(chosenFile).absolutePath());
}

}  // namespace ui
