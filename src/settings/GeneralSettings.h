#pragma once

namespace platform {
class Defaults;
}

namespace settings {

// Switches read from the defaults on each call; an absent key reads as the value noted.
bool playSoundsEnabled(const platform::Defaults& defaults);            // true
bool notchPeekEnabled(const platform::Defaults& defaults);             // false
bool recordingSystemAudioEnabled(const platform::Defaults& defaults);  // true

}  // namespace settings
