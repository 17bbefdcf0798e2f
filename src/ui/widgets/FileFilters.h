#pragma once

#include <QString>

namespace ui {

// The sound files the editors take in: any audio, MP3, WAV, MPEG-4 audio and AIFF, by
// extension, as a file panel's name filter.
QString importableAudioFilter();

}  // namespace ui
