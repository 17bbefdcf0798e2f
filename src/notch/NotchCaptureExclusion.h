#pragma once

class QWidget;

namespace notch {

// The registry of this program's own windows that decides how screen captures treat them,
// as the notch uses it. The app hands in the preview cards' registry.
class NotchCaptureExclusion {
public:
    virtual ~NotchCaptureExclusion() = default;
    // Registers the window as not always hidden; registering it again re-applies its rule.
    virtual void registerWindow(QWidget* window) = 0;
    // Adds the window to the screenshot windows (shown in captures) or removes it, and
    // re-applies its rule.
    virtual void setScreenshotWindow(QWidget* window, bool isScreenshotWindow) = 0;
    // Whether a recording must leave the window out (the user doesn't let our controls into
    // recordings); false for a window never registered.
    [[nodiscard]] virtual bool leavesOutOfRecordings(const QWidget* window) const = 0;
};

}  // namespace notch
