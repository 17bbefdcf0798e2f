#pragma once

#include <QObject>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "shortcuts/HotkeyShortcut.h"
#include "platform/HotkeyRegistrar.h"

namespace platform {
class Defaults;
}

namespace app {

enum class HotkeyErrorKind {
    // The desktop's keyboard couldn't be reached: "Keyboard shortcuts could not be initialized."
    notInitialized,
    // The desktop refused the combination, usually because another application holds it.
    notRegistered,
    // The shortcut holds none of Ctrl, Alt or Super, so a global grab would take its key from
    // every application.
    notGlobal,
};

// A failed registration, with the sentence the settings and the launch notice show.
struct HotkeyError {
    HotkeyErrorKind kind = HotkeyErrorKind::notRegistered;
    std::string domain;
    // 1 for notInitialized, 2 for notGlobal; the desktop's status (the X error code) for
    // notRegistered.
    std::int64_t code = 0;
    std::string localizedDescription;
};

// Owns the desktop-wide shortcuts: the capture hotkey (stored under "captureHotkey.area",
// Alt+1 by default) and the fixed retake key Shift+Alt+1, which exists exactly while a screen
// recording runs or is paused. One per process, made by the application with its registrar
// and settings; main thread only.
//
// The application wires two actions: the capture toggle (id 1) and the recorder's restart
// (id 99); the recorder reports its state through setRetakeHotkeyEnabled().
class HotkeyManager : public QObject {
    Q_OBJECT

public:
    static constexpr int captureHotkeyID = 1;
    static constexpr int retakeHotkeyID = 99;
    static constexpr std::string_view errorDomain = "Kestrelcapture.Hotkeys";
    // Where the desktop's own refusal codes are reported.
    static constexpr std::string_view statusErrorDomain = "Kestrelcapture.Hotkeys.Desktop";

    // `registrar` and `defaults` must outlive the manager.
    HotkeyManager(platform::HotkeyRegistrar& registrar, platform::Defaults& defaults,
                  QObject* parent = nullptr);
    // Releases the capture keys and the retake key.
    ~HotkeyManager() override;

    static shortcuts::HotkeyShortcut defaultShortcut() { return shortcuts::HotkeyShortcut::defaultShortcut(); }
    // Shift+Alt+1; neither configurable nor stored.
    static shortcuts::HotkeyShortcut retakeShortcut();
    // The stored capture shortcut by the rule of shortcuts::HotkeyShortcut::storedCaptureShortcut().
    shortcuts::HotkeyShortcut currentShortcut() const;

    // Run on the main thread when a key is pressed.
    void setCaptureToggle(std::function<void()> toggle) { m_captureToggle = std::move(toggle); }
    void setRecordingRestart(std::function<void()> restart) {
        m_recordingRestart = std::move(restart);
    }

    // Connects to the desktop's keyboard once; a failure is logged and later registrations
    // fail as notInitialized.
    void installHandler();
    bool isHandlerInstalled() const;

    // Registers the stored capture shortcut afresh; a failure lands in registrationErrors().
    void registerHotkeys();
    // Registers `shortcut` before releasing the old key, then stores it. On failure nothing
    // changes: the old key stays registered and stored.
    [[nodiscard]] std::expected<void, HotkeyError> updateShortcut(const shortcuts::HotkeyShortcut& shortcut);
    // The same operation under the name the capture settings use.
    [[nodiscard]] std::expected<void, HotkeyError> setCaptureShortcut(
        const shortcuts::HotkeyShortcut& shortcut) {
        return updateShortcut(shortcut);
    }
    // Releases every capture key; the retake key is left alone.
    void unregisterHotkeys();

    // true while the recorder is recording or paused, false otherwise. Failures are silent.
    void setRetakeHotkeyEnabled(bool enabled);
    bool isRetakeHotkeyRegistered() const { return m_retakeRef.has_value(); }
    bool isRegistered(shortcuts::CaptureHotkeyAction action) const { return m_hotKeyRefs.contains(action); }

    // The message of the last failed registration of each action; the settings show it.
    const std::map<shortcuts::CaptureHotkeyAction, std::string>& registrationErrors() const {
        return m_registrationErrors;
    }

signals:
    void registrationErrorsChanged();

private:
    std::expected<platform::HotkeyRegistrationID, HotkeyError> registerHotKey(
        const shortcuts::HotkeyShortcut& shortcut);
    void hotKeyActivated(int hotkeyID);
    void setRegistrationErrors(std::map<shortcuts::CaptureHotkeyAction, std::string> errors);

    platform::HotkeyRegistrar& m_registrar;
    platform::Defaults& m_defaults;
    bool m_handlerInstalled = false;
    std::map<shortcuts::CaptureHotkeyAction, platform::HotkeyRegistrationID> m_hotKeyRefs;
    std::optional<platform::HotkeyRegistrationID> m_retakeRef;
    std::map<shortcuts::CaptureHotkeyAction, std::string> m_registrationErrors;
    std::function<void()> m_captureToggle;
    std::function<void()> m_recordingRestart;
};

}  // namespace app
