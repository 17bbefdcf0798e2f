#pragma once

#include <functional>
#include <map>
#include <optional>

#include <QString>
#include <QWidget>

#include "shortcuts/HotkeyShortcut.h"
#include "ui/widgets/HotkeyShortcutRecorder.h"

class QLabel;
class QPushButton;
class QToolButton;

namespace app {

class HotkeyManager;

// The capture shortcut's rows in the settings: the shortcut as key caps, "Change" to record a
// new one, a reset to Alt+1 when it differs, and in red why a change or the launch's
// registration failed. Recording goes through the application-wide shortcut recorder; the
// hotkey manager alone decides whether a combination is taken. Main thread only.
class CaptureHotkeySettingsSection final : public QWidget {
    Q_OBJECT

public:
    // `manager` must outlive the section.
    explicit CaptureHotkeySettingsSection(HotkeyManager& manager, QWidget* parent = nullptr);

    // What a refused shortcut sounds like; QApplication::beep unless a test replaces it. Also
    // used by the recorder for a key without a modifier.
    void setBeep(std::function<void()> beep);

    // The row's state, for the settings' tests.
    bool isRecording(shortcuts::CaptureHotkeyAction action) const;
    shortcuts::HotkeyShortcut shownShortcut(shortcuts::CaptureHotkeyAction action) const;
    QString shownText() const;  // the key caps' display string, or "Press keys…"
    bool isResetShown() const;
    std::optional<QString> errorText() const;
    QPushButton* changeButton() const { return m_change; }
    QToolButton* resetButton() const { return m_reset; }
    ui::HotkeyShortcutRecorder& recorder() { return m_recorder; }

    void toggleRecording(shortcuts::CaptureHotkeyAction action);
    void apply(const shortcuts::HotkeyShortcut& shortcut, shortcuts::CaptureHotkeyAction action);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void reloadShortcuts();
    void handleRecorded(const shortcuts::HotkeyShortcut& shortcut);
    void updateRow();

    HotkeyManager& m_manager;
    ui::HotkeyShortcutRecorder m_recorder;
    std::map<shortcuts::CaptureHotkeyAction, shortcuts::HotkeyShortcut> m_shortcuts;
    std::optional<shortcuts::CaptureHotkeyAction> m_recordingAction;
    std::optional<QString> m_errorMessage;
    std::function<void()> m_beep;

    QWidget* m_keyCaps = nullptr;
    QLabel* m_pressKeys = nullptr;
    QPushButton* m_change = nullptr;
    QToolButton* m_reset = nullptr;
    QLabel* m_error = nullptr;
};

}  // namespace app
