#include "ui/widgets/HotkeyShortcutRecorder.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

#include "platform/KeyCodes.h"

namespace ui {

namespace {

constexpr int kEscapeKeyCode = 53;

// The stored key code of the key pressed: by its keysym where the platform reports one (the
// keysym names the key whatever the layout's shift level), else by Qt's key.
std::optional<int> keyCodeOf(const QKeyEvent& event) {
    if (event.nativeVirtualKey() != 0) {
        if (auto code = platform::macKeyCodeForKeysym(event.nativeVirtualKey())) return code;
    }
    return platform::macKeyCodeForQtKey(event.key(),
                                        event.modifiers().testFlag(Qt::KeypadModifier));
}

}  // namespace

HotkeyShortcutRecorder::HotkeyShortcutRecorder(QObject* parent)
    : QObject(parent), m_beep([] { QApplication::beep(); }) {}

HotkeyShortcutRecorder::~HotkeyShortcutRecorder() {
    if (m_monitor) m_monitor->removeEventFilter(this);
}

void HotkeyShortcutRecorder::startRecording() {
    stopRecording();
    setRecording(true);
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->installEventFilter(this);
        m_monitor = application;
    }
}

void HotkeyShortcutRecorder::stopRecording() {
    setRecording(false);
    if (m_monitor) {
        m_monitor->removeEventFilter(this);
        m_monitor = nullptr;
    }
}

bool HotkeyShortcutRecorder::handleKeyDown(const QKeyEvent& event) {
    if (!m_isRecording) return false;
    const std::optional<int> keyCode = keyCodeOf(event);

    QPointer<HotkeyShortcutRecorder> alive(this);
    if (event.key() == Qt::Key_Escape || keyCode == kEscapeKeyCode) {
        if (m_onCancel) m_onCancel();
        if (alive) stopRecording();
        return true;
    }
    if (platform::isModifierQtKey(event.key())) return false;

    const shortcuts::HotkeyShortcut shortcut{
        shortcuts::HotkeyShortcut::Modifiers{platform::modifierBitsFromQt(event.modifiers())},
        keyCode.value_or(0)};
    if (!keyCode || !shortcut.isGlobalShortcut()) {
        if (m_beep) m_beep();
        return true;
    }
    if (m_onShortcutRecorded) m_onShortcutRecorded(shortcut);
    if (alive) stopRecording();
    return true;
}

bool HotkeyShortcutRecorder::eventFilter(QObject* watched, QEvent* event) {
    if (!m_isRecording) return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride &&
        !platform::isModifierQtKey(static_cast<QKeyEvent*>(event)->key())) {
        // Keeps the window's own shortcuts from firing; the key then arrives as a press.
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress) return handleKeyDown(*static_cast<QKeyEvent*>(event));
    return QObject::eventFilter(watched, event);
}

void HotkeyShortcutRecorder::setRecording(bool recording) {
    if (m_isRecording == recording) return;
    m_isRecording = recording;
    emit isRecordingChanged();
}

}  // namespace ui
