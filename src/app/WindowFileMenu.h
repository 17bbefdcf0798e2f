#pragma once

#include <functional>
#include <string>

class QMainWindow;
class QMenu;

namespace app {

// The File menu of the program's editor windows (the screenshot editor and the Studio), as
// the application menu has it elsewhere: the capture command, titled as the capture
// coordinator's state has it ("Capture", "Stop Recording", …) for as long as the menu is open,
// then a divider and "Show Library". It comes first in the window's menu bar. Main thread.
struct WindowFileMenuCommands {
    std::function<std::string()> captureTitle;
    std::function<void()> toggleCapture;
    std::function<void()> showLibrary;
};

QMenu* addWindowFileMenu(QMainWindow& window, WindowFileMenuCommands commands);

}  // namespace app
