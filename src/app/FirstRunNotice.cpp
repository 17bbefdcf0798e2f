#include "app/FirstRunNotice.h"

#include <algorithm>
#include <string>

#include "shortcuts/HotkeyShortcut.h"

namespace app {

notch::NotchNotice firstRunNotice(const platform::Defaults& defaults,
                                  const std::vector<platform::Screen>& screens,
                                  std::function<void()> openLibrary) {
    const bool hasHousing = std::ranges::any_of(
        screens, [](const platform::Screen& screen) { return screen.safeAreaTopInset > 0; });
    const std::string ending =
        hasHousing ? " to capture anything, or rest the pointer on the notch. Click the tray "
                     "icon for your Library and Settings."
                   : " to capture anything. Click the icon in the tray for your Library and "
                     "Settings.";
    const std::string shortcut = shortcuts::HotkeyShortcut::storedCaptureShortcut(defaults).displayString();
    return {
        .symbol = "menubar.arrow.up.rectangle",
        .title = "Kestrel Capture lives up here",
        .detail = "Press " + shortcut + ending,
        .actions = {{.title = "Open Library", .isPrimary = true, .perform = std::move(openLibrary)}},
        .isPrompt = true,
        .duration = std::nullopt,
    };
}

}  // namespace app
