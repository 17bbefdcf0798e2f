#include "ui/widgets/FileFilters.h"

namespace ui {

QString importableAudioFilter() {
    // Any audio the decoder reads, then the named kinds: MP3, WAV, MPEG-4 audio, AIFF.
    return QStringLiteral(
        "Audio (*.mp3 *.wav *.wave *.m4a *.mp4 *.aac *.aif *.aiff *.aifc *.caf *.flac *.ogg *.oga *.opus "
        "*.wma *.ac3);;MP3 (*.mp3);;WAV (*.wav *.wave);;MPEG-4 audio (*.m4a *.mp4 *.aac);;AIFF (*.aif *.aiff "
        "*.aifc)");
}

}  // namespace ui
