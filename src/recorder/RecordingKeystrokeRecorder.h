#pragma once

#include <QObject>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Clock.h"
#include "platform/InputMonitor.h"
#include "recorder/PausedSpans.h"
#include "recorder/PointerCaptureFile.h"

namespace recorder {

// Records, while a screen recording runs, the keys worth a caption: named keys (Return, Tab,
// Escape, arrows, function keys...), shortcuts typed with Ctrl, Alt or Super held, and Caps
// Lock changes. Plain typing (no modifier, or Shift alone) leaves only the moment of each
// press, never the key. Captions read modifiers as "Ctrl", "Alt", "Shift", "Super", in that
// order, and keys as their symbol ("⏎") or upper-cased character ("C"). Main thread only.
class RecordingKeystrokeRecorder final : public QObject {
    Q_OBJECT

public:
    // Captions kept at most; older ones give way.
    static constexpr std::size_t kMaximumCaptions = 4000;

    RecordingKeystrokeRecorder(platform::InputMonitor& input, foundation::Clock& clock,
                               QObject* parent = nullptr);
    ~RecordingKeystrokeRecorder() override;

    void start();
    // Stops listening; what was recorded stays for events().
    void stop();
    void pause();
    void resume();

    // The captions and the key-press times, in seconds of a movie whose first frame was at
    // `videoStartUptime` and that is `duration` seconds long, pauses cut out. Empties both.
    std::pair<std::vector<RecordingKeystrokeEvent>, std::vector<double>> events(
        double videoStartUptime, double duration);
    // The captions of the part of a running recording that is `duration` seconds long now;
    // what was recorded stays.
    std::vector<RecordingKeystrokeEvent> captionsSoFar(double videoStartUptime, double duration) const;

    // The label of a named key by its stored key code ("⏎" for 36), or empty.
    static std::string keyLabel(int macKeyCode);

private:
    struct CapturedKeystroke {
        double uptime = 0;
        std::vector<std::string> modifiers;
        std::string key;
    };

    void handle(const platform::KeyActivity& activity);
    void record(double uptime, std::vector<std::string> modifiers, std::string key);
    std::vector<RecordingKeystrokeEvent> captionsIn(double videoStartUptime, double duration,
                                                    const PausedSpans& pauses) const;

    platform::InputMonitor& m_input;
    foundation::Clock& m_clock;
    QMetaObject::Connection m_connection;
    bool m_watching = false;

    std::vector<CapturedKeystroke> m_events;
    std::vector<double> m_keyPressUptimes;
    PausedSpans m_pauses;
    bool m_isCapturing = false;
    platform::ModifierKeys m_lastModifiers = 0;
    std::map<std::int64_t, double> m_lastProcessedEventTimes;
};

}  // namespace recorder
