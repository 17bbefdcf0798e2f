#include "settings/view/SettingsSection.h"

namespace settings {

namespace {

struct SectionInfo {
    std::string_view raw;
    std::string_view title;
    std::string_view symbol;
    std::string_view summary;
};

// In the order of the enumeration.
constexpr std::array kInfo{
    SectionInfo{"capture", "Capture", "camera.viewfinder",
                "The one key, and what happens the moment a capture lands."},
    SectionInfo{"saving", "Saving", "folder", "Where saved captures go, and as what."},
    SectionInfo{"look", "Look", "paintpalette", "The app's appearance and its taskbar icon."},
    SectionInfo{"app", "App", "macwindow", "How Kestrel Capture sits on this computer."},
};

const SectionInfo& info(SettingsSection section) { return kInfo[static_cast<std::size_t>(section)]; }

}  // namespace

std::string_view rawValue(SettingsSection section) { return info(section).raw; }

std::optional<SettingsSection> settingsSectionFromRaw(std::string_view raw) {
    for (const SettingsSection section : kSettingsSections) {
        if (info(section).raw == raw) return section;
    }
    return std::nullopt;
}

std::string_view title(SettingsSection section) { return info(section).title; }
std::string_view symbolName(SettingsSection section) { return info(section).symbol; }
std::string_view summary(SettingsSection section) { return info(section).summary; }

}  // namespace settings
