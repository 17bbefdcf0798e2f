#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <QStandardPaths>
#include <QString>

class QLabel;
class QWidget;

// The file panels of the Studio sidebar, the way it shows a written file and how it says that
// reading a picked file failed.
namespace studio {

// The answer of a file panel, given once: the chosen file, or nothing when the user cancelled.
using FileAnswer = std::function<void(std::optional<std::filesystem::path>)>;
// Asks for one file without blocking `window`, titled `title`, and answers later on the main
// thread. Tests hand in their own.
using FileChooser = std::function<void(QWidget* window, const std::string& title, FileAnswer answer)>;

// Opens a window-modal panel for one existing file matching `nameFilter` and answers once it
// closes. It opens where the last such panel chose a file, else in `location`.
void openFilePanel(QWidget* window, const std::string& title, const QString& nameFilter,
                   QStandardPaths::StandardLocation location, FileAnswer answer);

// The sound files the Studio imports: any audio, MP3, WAV, MPEG-4 audio and AIFF, by extension.
QString importableAudioFilter();

// Asks for a sound file with `chooser`, or with the open panel when it is empty.
void chooseAudioFile(const FileChooser& chooser, QWidget* window, const std::string& title, FileAnswer answer);

// Shows `file` selected in the file manager through `reveal`, or opens its folder when that is
// empty.
void revealFile(const std::function<void(const std::filesystem::path&)>& reveal, const std::filesystem::path& file);

// The orange line under the controls that started an import, saying why it failed; hidden
// while there is no failure.
QLabel* makeImportErrorLine(QWidget* parent);
void showImportError(QLabel* line, const std::optional<std::string>& error);

}  // namespace studio
