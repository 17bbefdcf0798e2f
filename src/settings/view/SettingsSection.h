#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace settings {

// The pages of the settings view, in the order of the rail and of the page area.
enum class SettingsSection { capture, saving, look, app };

inline constexpr std::array kSettingsSections{SettingsSection::capture, SettingsSection::saving,
                                              SettingsSection::look, SettingsSection::app};

// "capture", "saving", "look", "app".
std::string_view rawValue(SettingsSection section);
// The section a raw value names; nothing for any other text.
std::optional<SettingsSection> settingsSectionFromRaw(std::string_view raw);
std::string_view title(SettingsSection section);
std::string_view symbolName(SettingsSection section);
std::string_view summary(SettingsSection section);

}  // namespace settings
