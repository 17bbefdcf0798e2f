#pragma once

#include <string>
#include <vector>

namespace platform {

// What the desktop's own menus call an application: the Name of its desktop entry. A window
// names its entry's ID itself (_GTK_APPLICATION_ID, _KDE_NET_WM_DESKTOP_FILE), or else gives
// WM_CLASS's class and instance, matched against the entries' StartupWMClass and then their
// IDs (the file name without ".desktop"); all case aside, the earlier of each list first.
// Entries are read from the applications folders of XDG_DATA_HOME and XDG_DATA_DIRS, the
// earlier folder winning for one ID, and read again when one of those folders changes. Empty
// when no entry matches. Any thread.
std::string desktopEntryName(const std::vector<std::string>& desktopIDs,
                             const std::vector<std::string>& windowClasses);

}  // namespace platform
