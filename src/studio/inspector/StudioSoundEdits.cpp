#include "studio/inspector/StudioSoundEdits.h"

#include "studio/model/RecordingStudioModel.h"

namespace studio {

using Level = StudioLevelSlider::Level;

StudioSoundLevelControls soundLevelControls(const RecordingStudioModel& model) {
    const bool replaced = model.replacementAudio().has_value();
    return {
        .showsLevels = model.hasRecordedAudio() || replaced,
        .showsSeparateLevels = model.hasSeparateVoiceAndSystemAudio(),
        .showsCleanUpVoice = model.hasRecordedVoice() && !replaced,
    };
}

const std::vector<StudioLevelSlider>& levelSliders() {
    static const std::vector<StudioLevelSlider> sliders{
        {Level::audio, "Volume", "Your voice and the system sound together - not the music", 1.5},
        {Level::voice, "Voice", "Your microphone, on its own", 2},
        {Level::system, "System sound", "What your computer played while you recorded", 2},
    };
    return sliders;
}

double levelValue(const RecordingStudioModel& model, Level level) {
    switch (level) {
        case Level::audio:
            return model.audioVolume();
        case Level::voice:
            return model.voiceVolume();
        case Level::system:
            return model.systemVolume();
    }
    return 1;
}

void setLevelValue(RecordingStudioModel& model, Level level, double value) {
    if (value == levelValue(model, level)) return;
    switch (level) {
        case Level::audio:
            model.setAudioVolume(value);
            break;
        case Level::voice:
            model.setVoiceVolume(value);
            break;
        case Level::system:
            model.setSystemVolume(value);
            break;
    }
}

const std::vector<StudioEffectSwitch>& effectSwitches() {
    using E = RecordingSoundEffectsSettings;
    static const std::vector<StudioEffectSwitch> switches{
        {"Clicks", "A click sound wherever you clicked", &E::clicks},
        {"Typing", "A key sound for each key you pressed", &E::typing},
        {"Zooms", "A soft whoosh as the view zooms in and out", &E::zooms},
    };
    return switches;
}

std::string soundEffectsSummary(const RecordingSoundEffectsSettings& settings) {
    std::string summary;
    for (const StudioEffectSwitch& effect : effectSwitches()) {
        if (!(settings.*effect.field)) continue;
        if (!summary.empty()) summary += ", ";
        summary += effect.title;
    }
    return summary.empty() ? "Off" : summary;
}

bool anySoundEffectOn(const RecordingSoundEffectsSettings& settings) {
    return settings.clicks || settings.typing || settings.zooms;
}

void setSoundEffect(RecordingStudioModel& model, bool RecordingSoundEffectsSettings::*field,
                    bool on) {
    RecordingSoundEffectsSettings settings = model.soundEffects();
    settings.*field = on;
    model.setSoundEffects(settings);
}

void setSoundEffectsVolume(RecordingStudioModel& model, double volume) {
    RecordingSoundEffectsSettings settings = model.soundEffects();
    settings.volume = volume;
    model.setSoundEffects(settings);
}

}  // namespace studio
