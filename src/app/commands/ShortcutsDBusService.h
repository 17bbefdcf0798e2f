#pragma once

#include <functional>

#include <QDBusContext>
#include <QObject>
#include <QString>

#include "app/commands/ShortcutsActions.h"

class QDBusServiceWatcher;

namespace app {

// Publishes the automation actions on the session bus, so scripts and automation tools can
// call them: service "com.quorvian.kestrelcapture" (the application identifier), object
// "/com/quorvian/kestrelcapture", interface "com.quorvian.kestrelcapture". The screenshot
// methods answer the path of the history copy, CaptureText the text, the recording methods
// nothing; a failure is the D-Bus error "com.quorvian.kestrelcapture.Error.<case>" with the
// action's sentence. Screenshots wait for the user, so their replies are sent later; callers
// should give them a long timeout; a caller that leaves the bus before the answer (it gave up
// waiting) has its capture overlay cancelled. A recording that starts is answered once it
// takes its first picture: what the screen shows after the answer is in the movie. The
// session bus only lets the same user in.
// Main thread.
class ShortcutsDBusService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.quorvian.kestrelcapture")

public:
    static constexpr const char* kObjectPath = "/com/quorvian/kestrelcapture";

    explicit ShortcutsDBusService(ShortcutsActions& actions, QObject* parent = nullptr);

    // Registers the object and claims the service name on the session bus. False (and logged)
    // when there is no bus or another process holds the name; the program works on without.
    bool publish();

public slots:
    QString TakeFullScreenScreenshot();
    QString TakeWindowScreenshot();
    QString TakeAreaScreenshot();
    QString CaptureText();
    void StartScreenRecording();
    void StopScreenRecording();
    void ToggleScreenRecording();

private:
    // Answers the current call once `action`, handed the function that sends the answer, has
    // called it, or at once with the error it returns.
    void answerWhenDone(
        const std::function<ShortcutsActions::EmptyResult(std::function<void()> answer)>& action);
    // Watches the current call's sender leave the bus; made before the action starts, so an
    // answer given at once can end the watch. Owned by this object until the answer ends it.
    QDBusServiceWatcher* watchCaller();
    // Abandons `call` when the sender `watcher` watches leaves (or already left) the bus.
    void abandonWhenCallerLeaves(QDBusServiceWatcher* watcher, ShortcutsActions::Call call);

    ShortcutsActions& m_actions;
};

}  // namespace app
