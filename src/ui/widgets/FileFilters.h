#pragma once

#include <QStandardPaths>
#include <QString>

namespace ui {

// The sound files the editors take in: any audio, MP3, WAV, MPEG-4 audio and AIFF, by
// extension, as a file panel's name filter.
QString importableAudioFilter();

// Where a file panel for `purpose` (its title) opens: the folder of the file last chosen in
// such a panel while the program runs, else `location` when that folder exists, else the home
// folder; never the program's working folder.
QString filePanelFolder(const QString& purpose, QStandardPaths::StandardLocation location);
// Keeps the folder of `chosenFile` for the next panel for `purpose`.
void rememberFilePanelFolder(const QString& purpose, const QString& chosenFile);

}  // namespace ui
