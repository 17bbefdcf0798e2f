#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "settings/view/NotchSettingsView.h"

namespace app {

// The program's start-at-login entry: a desktop entry in the user's autostart folder that
// starts the program in the background. Main thread only.
class LoginItem {
public:
    // `autostartFolder`: usually "$XDG_CONFIG_HOME/autostart"; `executable`: the program.
    LoginItem(std::filesystem::path autostartFolder, std::filesystem::path executable);
    // The user's autostart folder and the running program.
    static LoginItem standard();

    // Enabled while our entry exists and is not switched off (Hidden, or disabled for GNOME).
    settings::LoginItemStatus status() const;
    // Writes or removes the entry; the failure's text when that fails.
    std::optional<std::string> setEnabled(bool enabled);

    std::filesystem::path entryFile() const;
    // The entry's text for `executable`, its path quoted as desktop entries require.
    static std::string entryText(const std::filesystem::path& executable);

private:
    std::filesystem::path m_folder;
    std::filesystem::path m_executable;
};

}  // namespace app
