#pragma once

namespace platform {

// The program's entry in the taskbar or dock: a progress bar drawn over its icon. Main thread
// only; on desktops that draw no progress nothing shows.
class Launcher {
public:
    virtual ~Launcher() = default;

    // Shows the bar at `fraction` (0 … 1).
    virtual void setProgress(double fraction) = 0;
    // Hides the bar.
    virtual void clearProgress() = 0;
};

}  // namespace platform
