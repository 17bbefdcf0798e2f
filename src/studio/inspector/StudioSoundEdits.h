#pragma once

#include <string>
#include <vector>

#include "studio/document/RecordingMusicSettings.h"
#include "studio/model/RecordingStudioStates.h"
#include "studio/model/StudioAudio.h"

// What the sound section of the Studio sidebar shows and writes, apart from its widgets. No
// write makes an undo step: the model plays the change at once and saves it with the draft.
namespace studio {

class RecordingStudioModel;

// The note shown in place of the levels for a recording without sound.
inline constexpr const char* kNoSoundNote = "This recording has no sound. Add one in Levels and Soundtrack.";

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

// --- The "Soundtrack" page

inline constexpr const char* kSoundtrackHelp =
    "Save the sound on its own, clean it up in any app, then bring it back with Replace";
// Whether there is a sound to save: recorded sound or a soundtrack ("Save as", "Save Sound").
bool canSaveSound(const RecordingStudioModel& model);

// The button that picks a soundtrack and the clear button beside it: their texts depend on
// whether the recording has sound of its own.
struct StudioSoundtrackTexts {
    std::string chooseTitle;  // "Replace" or "Add"
    std::string chooseHelp;
    std::string clearHelp;
};
StudioSoundtrackTexts soundtrackTexts(bool hasRecordedAudio);

// A length for the mismatch warning: "%.1fs" under a minute ("2.5s"), else minutes and
// seconds ("1:05").
std::string soundtrackLengthText(double seconds);
// The warning's help for a soundtrack `difference` seconds longer (positive) or shorter than
// the video.
std::string soundtrackMismatchHelp(double difference);

// What the "Save Sound" control shows for the sound export's state, and what a click does.
struct StudioSaveSoundLook {
    enum class Action { start, cancel, reveal };
    Action action = Action::start;
    bool isPill = false;       // the button "Save Sound" otherwise
    bool showsRing = false;    // the progress ring in place of the symbol
    std::string symbol;
    std::string title;         // "Save Sound", the percentage, "Show", "Try Again"
    std::string help;
};
StudioSaveSoundLook saveSoundLook(const RecordingStudioExportState& state);

// --- The "Music" page

inline constexpr const char* kMusicNote = "Drag the music on the timeline to move it; drag its ends to trim.";
// How far into the song "Start song at" reaches: the part of the song longer than the video
// (0 when it fits); the slider shows only when this is more than 0.5 s.
double songStartLimit(double songDuration, double videoDuration);
bool showsSongStart(double songDuration, double videoDuration);
// The music row's subtitle: the song's length, and " · plays a – b" while it plays under a
// part of the video of at least 0.05 s ("3:12 · plays 0:00 – 1:05").
std::string musicSubtitle(const RecordingBackgroundMusic& music, double videoDuration);
// The music was moved or trimmed on the timeline: "Plays under part of the video".
bool playsUnderPartOfVideo(const RecordingMusicSettings& settings);

// The music's sliders and switches in the card's order: "Volume", "Start song at", "Quieter
// while you talk", "Fade in and out". Each reads the model's music (0 or off without one) and
// writes through its settings, without an undo step.
struct StudioMusicSlider {
    std::string title;
    std::string tooltip;
    double RecordingMusicSettings::*field = nullptr;
    double defaultValue = 0;
};
const std::vector<StudioMusicSlider>& musicSliders();
struct StudioMusicSwitch {
    std::string title;
    std::string tooltip;
    bool RecordingMusicSettings::*field = nullptr;
};
const std::vector<StudioMusicSwitch>& musicSwitches();
double musicValue(const RecordingStudioModel& model, double RecordingMusicSettings::*field);
bool musicFlag(const RecordingStudioModel& model, bool RecordingMusicSettings::*field);
// "Quieter while you talk" needs a voice to dip under.
bool showsMusicSwitch(const RecordingStudioModel& model, bool RecordingMusicSettings::*field);

}  // namespace studio
