#pragma once

#include <QObject>
#include <functional>

#include "shortcuts/HotkeyShortcut.h"

class QKeyEvent;

namespace ui {

// Takes a new capture shortcut from the keyboard for the settings. While recording it watches
// every key press inside the application (an event filter on the application object) and
// swallows them: Escape cancels, a key held with Ctrl, Alt or Super is recorded, and any other
// key (bare, or with Shift alone, which can't be a global shortcut) beeps and keeps recording.
// Modifier keys on their own pass through, so a combination can be built up. Main thread only.
class HotkeyShortcutRecorder : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY isRecordingChanged)

public:
    explicit HotkeyShortcutRecorder(QObject* parent = nullptr);
    // Removes the event filter when it is still installed.
    ~HotkeyShortcutRecorder() override;

    bool isRecording() const { return m_isRecording; }

    // Set by the owner before recording starts.
    void setOnShortcutRecorded(std::function<void(const shortcuts::HotkeyShortcut&)> handler) {
        m_onShortcutRecorded = std::move(handler);
    }
    void setOnCancel(std::function<void()> handler) { m_onCancel = std::move(handler); }
    // What a refused key sounds like; QApplication::beep unless a test replaces it.
    void setBeep(std::function<void()> beep) { m_beep = std::move(beep); }

    void startRecording();
    void stopRecording();

    // True when the key press was consumed; false lets it go on to its window unchanged.
    bool handleKeyDown(const QKeyEvent& event);

signals:
    void isRecordingChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setRecording(bool recording);

    bool m_isRecording = false;
    // The application object the filter sits on, while it does.
    QObject* m_monitor = nullptr;
    std::function<void(const shortcuts::HotkeyShortcut&)> m_onShortcutRecorded;
    std::function<void()> m_onCancel;
    std::function<void()> m_beep;
};

}  // namespace ui
