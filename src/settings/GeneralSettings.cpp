#include "settings/GeneralSettings.h"

#include <string_view>

#include "platform/Defaults.h"

namespace settings {

namespace {

bool readBool(const platform::Defaults& defaults, std::string_view key, bool absent) {
    return defaults.object(key) ? defaults.boolValue(key) : absent;
}

}  // namespace

bool playSoundsEnabled(const platform::Defaults& defaults) {
    return readBool(defaults, "playSounds", true);
}

bool notchPeekEnabled(const platform::Defaults& defaults) {
    return readBool(defaults, "notchPeek", false);
}

bool recordingSystemAudioEnabled(const platform::Defaults& defaults) {
    return readBool(defaults, "recordingSystemAudio", true);
}

}  // namespace settings
