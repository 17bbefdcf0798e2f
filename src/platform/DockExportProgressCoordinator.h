#pragma once

#include <functional>
#include <map>

#include "foundation/BackgroundTask.h"
#include "foundation/Uuid.h"
#include "platform/Launcher.h"

namespace platform {

// One progress bar on the program's taskbar entry for every running export, render and
// upload together: the plain mean of their fractions. Main thread only; one per program.
class DockExportProgressCoordinator {
public:
    explicit DockExportProgressCoordinator(platform::Launcher& launcher) : m_launcher(launcher) {}

    // Registers a new piece of work at 0 and shows the bar; returns its id.
    foundation::Uuid begin();
    // Clamped to 0 … 1. A report for an id that isn't registered (never was, or has ended)
    // changes nothing, so late reports of finished work can't bring the bar back.
    void setProgress(double fraction, const foundation::Uuid& id);
    // On success, failure and cancellation alike. Refreshes only when the id was registered;
    // the bar goes when the last piece of work ends.
    void end(const foundation::Uuid& id);

    // A progress callback for work on another thread: each report reaches setProgress() on
    // the main thread through `poster`. The coordinator must outlive the work.
    std::function<void(double)> reporter(const foundation::Uuid& id, foundation::MainThreadPoster& poster);

    const std::map<foundation::Uuid, double>& progressByTask() const { return m_progressByTask; }

private:
    void refresh();

    platform::Launcher& m_launcher;
    std::map<foundation::Uuid, double> m_progressByTask;
};

}  // namespace platform
