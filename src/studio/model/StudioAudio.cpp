#include "studio/model/StudioAudio.h"

#include <algorithm>
#include <cmath>

#include "recorder/PointerCaptureFile.h"

namespace studio {

RecordingAudioSource audioSource(int channels) {
    return channels == 1 ? RecordingAudioSource::voice : RecordingAudioSource::system;
}

float recordedTrackGain(const RecordingAudioMix& mix, RecordingAudioSource source) {
    const double master = std::isfinite(mix.volume) ? std::clamp(mix.volume, 0.0, 2.0) : 1.0;
    const double own = source == RecordingAudioSource::voice ? mix.voiceVolume : mix.systemVolume;
    double gain = master;
    if (std::isfinite(own)) gain = own < 0 ? 0.0 : std::min(own, 2.0) * master;
    return static_cast<float>(std::min(gain, 4.0));
}

float effectsTrackVolume(double volume) {
    if (std::isnan(volume)) return 0;
    return static_cast<float>(std::clamp(volume, 0.0, 1.0));
}

RecordingSoundEffectsEvents RecordingSoundEffectsEvents::make(const recorder::PointerCaptureFile& pointer,
                                                              const std::vector<zoom::ZoomCue>& cues,
                                                              const RecordingSoundEffectsSettings& settings) {
    RecordingSoundEffectsEvents events;
    events.clickSound = settings.clickSound;
    if (settings.clicks) {
        for (const auto& press : pointer.presses) {
            auto& list = press.phase == recorder::PointerPressEvent::PressPhase::down ? events.clickDowns : events.clickUps;
            list.push_back(press.time);
        }
    }
    if (settings.typing) {
        for (const auto& key : pointer.keystrokes) events.keys.push_back(key.time);
    }
    if (settings.zooms) {
        for (const auto& cue : cues) {
            if (!cue.isEnabled) continue;
            events.zoomIns.push_back(cue.start);
            events.zoomOuts.push_back(cue.end);
        }
    }
    return events;
}

}  // namespace studio
