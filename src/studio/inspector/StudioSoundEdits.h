#pragma once

#include <string>
#include <vector>

#include "studio/document/RecordingMusicSettings.h"

// What the sound section of the Studio sidebar shows and writes, apart from its widgets. No
// write makes an undo step: the model plays the change at once and saves it with the draft.
namespace studio {

class RecordingStudioModel;

// The note shown in place of the levels for a recording without sound.
inline constexpr const char* kNoSoundNote = "This recording has no sound. Add one in Soundtrack.";

// Which level controls show.
struct StudioSoundLevelControls {
    bool showsLevels = false;          // else the note: no recorded sound and no soundtrack
    bool showsSeparateLevels = false;  // "Voice" and "System sound"
    bool showsCleanUpVoice = false;    // a microphone track and no soundtrack
};
StudioSoundLevelControls soundLevelControls(const RecordingStudioModel& model);

// One level slider: title, tooltip, range, the value its reset restores, and its value.
struct StudioLevelSlider {
    enum class Level { audio, voice, system };
    Level level;
    std::string title;
    std::string tooltip;
    double hi = 1;
};
const std::vector<StudioLevelSlider>& levelSliders();
double levelValue(const RecordingStudioModel& model, StudioLevelSlider::Level level);
void setLevelValue(RecordingStudioModel& model, StudioLevelSlider::Level level, double value);
inline constexpr const char* kCleanUpVoiceTooltip =
    "Clean up voice: take out hum, rumble and hiss, and keep your level even - in the export too";

// The three effect switches in order: "Clicks", "Typing", "Zooms".
struct StudioEffectSwitch {
    std::string title;
    std::string tooltip;
    bool RecordingSoundEffectsSettings::*field = nullptr;
};
const std::vector<StudioEffectSwitch>& effectSwitches();
// The effects that are on, in switch order and joined by ", "; "Off" when none is.
std::string soundEffectsSummary(const RecordingSoundEffectsSettings& settings);
bool anySoundEffectOn(const RecordingSoundEffectsSettings& settings);
// Writes the whole settings with one field changed: a switch makes the model render the
// effects again, the volume only changes their level.
void setSoundEffect(RecordingStudioModel& model, bool RecordingSoundEffectsSettings::*field,
                    bool on);
void setSoundEffectsVolume(RecordingStudioModel& model, double volume);

}  // namespace studio
