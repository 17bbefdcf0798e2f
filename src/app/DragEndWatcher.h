#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include <QObject>

class QMimeData;
class QWidget;

namespace app {

// Reports the end of a file drag out of one of the program's views (the preview cards use
// it): the first left-button release after the drag began, inside the program, or the end of
// the drag itself, wherever the file was dropped. A new watch first ends the one in progress.
// Main thread only.
// The cards drag without it: Qt's QDrag::exec returns only once the drag has ended, wherever
// the file went, so a card reports the start before the call and the end after it.
class DragEndWatcher : public QObject {
    Q_OBJECT

public:
    // The one watcher of the process, made on first use.
    static DragEndWatcher& shared();

    DragEndWatcher();
    ~DragEndWatcher() override;

    // Ends a watch in progress (its `onEnd` runs now), then watches for the end of this one.
    void watch(std::function<void()> onEnd);
    // Stops watching and runs the stored `onEnd` once; nothing when idle.
    void finish();
    bool isWatching() const { return m_isWatching; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_onEnd;
    bool m_isWatching = false;
};

// The data a drag of `file` carries: its file URL, or nothing when the file can't be read
// (the drag still proceeds). Calls `onStart` at once and has `watcher` wait for the end with
// `onEnd`.
std::unique_ptr<QMimeData> dragItemProvider(const std::filesystem::path& file,
                                            const std::function<void()>& onStart,
                                            std::function<void()> onEnd,
                                            DragEndWatcher& watcher = DragEndWatcher::shared());

// Drags `file` out of `source`: onStart, the drag (which returns once the file was dropped
// anywhere or the drag was given up), then onEnd, exactly once.
void dragFile(QWidget& source, const std::filesystem::path& file, std::function<void()> onStart,
              std::function<void()> onEnd);

}  // namespace app
