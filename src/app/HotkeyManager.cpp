#include "app/HotkeyManager.h"

#include "foundation/Log.h"
#include "platform/Defaults.h"
#include "settings/Settings.h"

namespace app {

namespace {

platform::HotkeyCombination combinationOf(const shortcuts::HotkeyShortcut& shortcut) {
    return {shortcut.keyCode, shortcut.modifiers.rawValue};
}

HotkeyError notInitializedError() {
    return {HotkeyErrorKind::notInitialized, std::string(HotkeyManager::errorDomain), 1,
            "Keyboard shortcuts could not be initialized. Try reopening Kestrel Capture."};
}

}  // namespace

HotkeyManager::HotkeyManager(platform::HotkeyRegistrar& registrar, platform::Defaults& defaults,
                             QObject* parent)
    : QObject(parent), m_registrar(registrar), m_defaults(defaults) {
    connect(&m_registrar, &platform::HotkeyRegistrar::activated, this,
            &HotkeyManager::hotKeyActivated);
}

HotkeyManager::~HotkeyManager() {
    unregisterHotkeys();
    setRetakeHotkeyEnabled(false);
}

shortcuts::HotkeyShortcut HotkeyManager::retakeShortcut() {
    return shortcuts::HotkeyShortcut{shortcuts::HotkeyShortcut::Modifiers{shortcuts::HotkeyShortcut::Modifiers::option |
                                                    shortcuts::HotkeyShortcut::Modifiers::shift},
                          18};
}

shortcuts::HotkeyShortcut HotkeyManager::currentShortcut() const {
    return shortcuts::HotkeyShortcut::storedCaptureShortcut(m_defaults);
}

void HotkeyManager::installHandler() {
    if (m_handlerInstalled) return;
    auto installed = m_registrar.install();
    if (!installed) {
        foundation::log::diagnostic("Failed to install hotkey handler, status=" +
                                    std::to_string(installed.error().status));
        return;
    }
    m_handlerInstalled = true;
}

bool HotkeyManager::isHandlerInstalled() const { return m_handlerInstalled; }

std::expected<platform::HotkeyRegistrationID, HotkeyError> HotkeyManager::registerHotKey(
    const shortcuts::HotkeyShortcut& shortcut) {
    if (!shortcut.isGlobalShortcut()) {
        return std::unexpected(HotkeyError{
            HotkeyErrorKind::notGlobal, std::string(errorDomain), 2,
            shortcut.displayString() +
                " can't be a global shortcut: without Ctrl, Alt or Super it would take that key "
                "from every other app. Choose a different shortcut."});
    }
    if (!m_handlerInstalled) return std::unexpected(notInitializedError());
    auto registered = m_registrar.registerHotkey(combinationOf(shortcut), captureHotkeyID);
    if (registered) return *registered;
    if (registered.error().error == platform::HotkeyRegistrarError::Unavailable) {
        return std::unexpected(notInitializedError());
    }
    return std::unexpected(HotkeyError{
        HotkeyErrorKind::notRegistered, std::string(statusErrorDomain), registered.error().status,
        shortcut.displayString() + " could not be registered. It may be used by another app. "
                                   "Choose a different shortcut."});
}

void HotkeyManager::registerHotkeys() {
    unregisterHotkeys();
    std::map<shortcuts::CaptureHotkeyAction, std::string> errors;
    auto registered = registerHotKey(currentShortcut());
    if (registered) {
        m_hotKeyRefs[shortcuts::CaptureHotkeyAction::capture] = *registered;
    } else {
        errors[shortcuts::CaptureHotkeyAction::capture] = registered.error().localizedDescription;
    }
    setRegistrationErrors(std::move(errors));
}

std::expected<void, HotkeyError> HotkeyManager::updateShortcut(const shortcuts::HotkeyShortcut& shortcut) {
    if (shortcut == currentShortcut() && isRegistered(shortcuts::CaptureHotkeyAction::capture)) return {};
    // Checked before connecting, so a refused shortcut touches nothing.
    if (shortcut.isGlobalShortcut()) installHandler();

    auto registered = registerHotKey(shortcut);
    if (!registered) return std::unexpected(registered.error());

    // The new key is live before the old one goes, so a capture key is held throughout.
    if (auto old = m_hotKeyRefs.find(shortcuts::CaptureHotkeyAction::capture); old != m_hotKeyRefs.end()) {
        m_registrar.unregisterHotkey(old->second);
    }
    m_hotKeyRefs[shortcuts::CaptureHotkeyAction::capture] = *registered;

    if (shortcut == defaultShortcut()) {
        settings::remove(m_defaults, settings::captureHotkey);
    } else {
        settings::write(m_defaults, settings::captureHotkey, foundation::Data{shortcut.encodedJSON()});
    }

    auto errors = m_registrationErrors;
    errors.erase(shortcuts::CaptureHotkeyAction::capture);
    setRegistrationErrors(std::move(errors));
    return {};
}

void HotkeyManager::unregisterHotkeys() {
    for (const auto& [action, registration] : m_hotKeyRefs) {
        m_registrar.unregisterHotkey(registration);
    }
    m_hotKeyRefs.clear();
}

void HotkeyManager::setRetakeHotkeyEnabled(bool enabled) {
    if (!enabled) {
        if (m_retakeRef) {
            m_registrar.unregisterHotkey(*m_retakeRef);
            m_retakeRef.reset();
        }
        return;
    }
    if (m_retakeRef) return;
    installHandler();
    if (!m_handlerInstalled) return;
    auto registered = m_registrar.registerHotkey(combinationOf(retakeShortcut()), retakeHotkeyID);
    // A refused retake key only means the recording has none.
    if (registered) m_retakeRef = *registered;
}

void HotkeyManager::hotKeyActivated(int hotkeyID) {
    if (hotkeyID == captureHotkeyID) {
        if (m_captureToggle) m_captureToggle();
    } else if (hotkeyID == retakeHotkeyID) {
        if (m_recordingRestart) m_recordingRestart();
    }
}

void HotkeyManager::setRegistrationErrors(std::map<shortcuts::CaptureHotkeyAction, std::string> errors) {
    if (errors == m_registrationErrors) return;
    m_registrationErrors = std::move(errors);
    emit registrationErrorsChanged();
}

}  // namespace app
