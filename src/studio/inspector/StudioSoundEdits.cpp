#include "studio/inspector/StudioSoundEdits.h"

#include <cmath>
#include <cstdio>

#include "studio/audio/RecordingMusicLevel.h"
#include "studio/inspector/StudioInspectorTexts.h"
#include "studio/model/RecordingStudioModel.h"
#include "ui/widgets/EditorKitLogic.h"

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

// --- Soundtrack

bool canSaveSound(const RecordingStudioModel& model) {
    return model.hasRecordedAudio() || model.replacementAudio().has_value();
}

StudioSoundtrackTexts soundtrackTexts(bool hasRecordedAudio) {
    if (hasRecordedAudio)
        return {"Replace", "Use an audio file instead of the recorded sound", "Go back to the recorded sound"};
    return {"Add", "Give this silent recording a soundtrack", "Remove this audio"};
}

std::string soundtrackLengthText(double seconds) {
    if (seconds < 60) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1fs", std::isfinite(seconds) ? seconds : 0.0);
        return text;
    }
    return minutesSecondsText(seconds);
}

std::string soundtrackMismatchHelp(double difference) {
    if (difference > 0) return soundtrackLengthText(difference) + " longer than the video - the end is cut off";
    return soundtrackLengthText(std::abs(difference)) + " shorter than the video - the end is silent";
}

StudioSaveSoundLook saveSoundLook(const RecordingStudioExportState& state) {
    using Kind = RecordingStudioExportState::Kind;
    using Action = StudioSaveSoundLook::Action;
    switch (state.kind) {
        case Kind::exporting:
            return {Action::cancel, true, true, "", ui::percentText(state.progress), "Cancel"};
        case Kind::finished:
            return {Action::reveal, true, false, "checkmark.circle.fill", "Show",
                    "Show " + state.url.filename().string() + " in Files"};
        case Kind::failed:
            return {Action::start, true, false, "exclamationmark.triangle.fill", "Try Again", state.message};
        case Kind::idle:
            break;
    }
    return {Action::start, false, false, "arrow.down.circle", "Save Sound", "Save just the sound of the current cut"};
}

// --- Music

double songStartLimit(double songDuration, double videoDuration) {
    const double limit = songDuration - videoDuration;
    return std::isfinite(limit) && limit > 0 ? limit : 0;
}

bool showsSongStart(double songDuration, double videoDuration) {
    return songStartLimit(songDuration, videoDuration) > 0.5;
}

std::string musicSubtitle(const RecordingBackgroundMusic& music, double videoDuration) {
    std::string subtitle = minutesSecondsText(music.duration);
    if (const auto range = musicVideoRange(music.settings, videoDuration, music.duration)) {
        subtitle += " \u00B7 plays " + minutesSecondsText(range->lower) + " \u2013 " + minutesSecondsText(range->upper);
    }
    return subtitle;
}

bool playsUnderPartOfVideo(const RecordingMusicSettings& settings) {
    return settings.videoStart.has_value() || settings.videoEnd.has_value();
}

const std::vector<StudioMusicSlider>& musicSliders() {
    using M = RecordingMusicSettings;
    static const std::vector<StudioMusicSlider> sliders{
        {"Volume", "How loud the music plays under your recording", &M::volume, 0.3},
        {"Start song at", "Which part of the song plays", &M::songStart, 0},
    };
    return sliders;
}

const std::vector<StudioMusicSwitch>& musicSwitches() {
    using M = RecordingMusicSettings;
    static const std::vector<StudioMusicSwitch> switches{
        {"Quieter while you talk", "The music dips whenever you speak", &M::ducksUnderVoice},
        {"Fade in and out", "The music fades in at the start and out at the end", &M::fades},
    };
    return switches;
}

double musicValue(const RecordingStudioModel& model, double RecordingMusicSettings::*field) {
    return model.music() ? model.music()->settings.*field : 0;
}

bool musicFlag(const RecordingStudioModel& model, bool RecordingMusicSettings::*field) {
    return model.music() && model.music()->settings.*field;
}

bool showsMusicSwitch(const RecordingStudioModel& model, bool RecordingMusicSettings::*field) {
    return field != &RecordingMusicSettings::ducksUnderVoice || model.hasRecordedVoice();
}

}  // namespace studio
