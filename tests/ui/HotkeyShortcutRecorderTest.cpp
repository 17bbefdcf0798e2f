#include <gtest/gtest.h>

#include "support/QtTestApplication.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "ui/widgets/HotkeyShortcutRecorder.h"

namespace {

using shortcuts::HotkeyShortcut;
using ui::HotkeyShortcutRecorder;

QKeyEvent keyPress(int key, Qt::KeyboardModifiers modifiers, quint32 keysym = 0) {
    return QKeyEvent(QEvent::KeyPress, key, modifiers, 0, keysym, 0);
}

class HotkeyShortcutRecorderTest : public testing::Test {
protected:
    void SetUp() override {
        m_recorder.setOnShortcutRecorded(
            [this](const HotkeyShortcut& s) { m_recorded.push_back(s); });
        m_recorder.setOnCancel([this] { ++m_cancels; });
        m_recorder.setBeep([this] { ++m_beeps; });
    }

    QApplication& m_app = testing_support::ensureApplication();
    HotkeyShortcutRecorder m_recorder;
    std::vector<HotkeyShortcut> m_recorded;
    int m_cancels = 0;
    int m_beeps = 0;
};

TEST_F(HotkeyShortcutRecorderTest, RecordsKeysHeldWithCtrlAltOrSuper) {
    struct Case {
        const char* name;
        QKeyEvent event;
        HotkeyShortcut expected;
    };
    const Case cases[] = {
        {"Alt+1 by Qt key", keyPress(Qt::Key_1, Qt::AltModifier), {{2}, 18}},
        {"Ctrl+Shift+A, keysym upper case",
         keyPress(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, 'A'),
         {{1 | 8}, 0}},
        // With Shift the keysym is the shifted symbol; the key is still the 1 key.
        {"Alt+Shift+1 as '!'",
         keyPress(Qt::Key_Exclam, Qt::AltModifier | Qt::ShiftModifier, '!'),
         {{2 | 8}, 18}},
        {"Super+F5", keyPress(Qt::Key_F5, Qt::MetaModifier), {{4}, 96}},
        {"Ctrl+keypad 1", keyPress(Qt::Key_1, Qt::ControlModifier | Qt::KeypadModifier), {{1}, 83}},
        {"Ctrl+Space", keyPress(Qt::Key_Space, Qt::ControlModifier, ' '), {{1}, 49}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_recorded.clear();
        m_recorder.startRecording();
        EXPECT_TRUE(m_recorder.handleKeyDown(c.event));
        ASSERT_EQ(m_recorded.size(), 1u);
        EXPECT_EQ(m_recorded[0], c.expected);
        EXPECT_FALSE(m_recorder.isRecording());
    }
    EXPECT_EQ(m_beeps, 0);
}

TEST_F(HotkeyShortcutRecorderTest, EscapeCancelsWhateverModifiersAreHeld) {
    for (Qt::KeyboardModifiers modifiers :
         {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::AltModifier | Qt::ControlModifier)}) {
        m_recorder.startRecording();
        EXPECT_TRUE(m_recorder.handleKeyDown(keyPress(Qt::Key_Escape, modifiers)));
        EXPECT_FALSE(m_recorder.isRecording());
    }
    EXPECT_EQ(m_cancels, 2);
    EXPECT_TRUE(m_recorded.empty());
}

TEST_F(HotkeyShortcutRecorderTest, KeysThatCantBeGlobalBeepAndKeepRecording) {
    m_recorder.startRecording();
    const QKeyEvent refused[] = {
        keyPress(Qt::Key_A, Qt::NoModifier, 'a'),     // a bare letter
        keyPress(Qt::Key_A, Qt::ShiftModifier, 'A'),  // Shift-A would take every capital A
        keyPress(Qt::Key_Launch0, Qt::AltModifier),   // a key no stored code names
    };
    for (const QKeyEvent& event : refused) EXPECT_TRUE(m_recorder.handleKeyDown(event));
    EXPECT_EQ(m_beeps, 3);
    EXPECT_TRUE(m_recorder.isRecording());
    EXPECT_TRUE(m_recorded.empty());

    // Modifiers on their own pass through without a beep while the combination is built.
    EXPECT_FALSE(m_recorder.handleKeyDown(keyPress(Qt::Key_Control, Qt::ControlModifier)));
    EXPECT_EQ(m_beeps, 3);
}

TEST_F(HotkeyShortcutRecorderTest, KeyPressesReachWindowsOnlyWhileNotRecording) {
    QWidget window;
    int isRecordingSignals = 0;
    QObject::connect(&m_recorder, &HotkeyShortcutRecorder::isRecordingChanged,
                     [&] { ++isRecordingSignals; });
    auto send = [&](int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event = keyPress(key, modifiers);
        event.ignore();
        return QCoreApplication::sendEvent(&window, &event);
    };

    // Not recording: the event goes on to the window unchanged, nothing is recorded.
    EXPECT_FALSE(m_recorder.handleKeyDown(keyPress(Qt::Key_K, Qt::ControlModifier)));
    send(Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(m_recorded.empty());

    m_recorder.startRecording();
    EXPECT_TRUE(send(Qt::Key_K, Qt::ControlModifier | Qt::AltModifier));
    ASSERT_EQ(m_recorded.size(), 1u);
    EXPECT_EQ(m_recorded[0], (HotkeyShortcut{{1 | 2}, 40}));

    // The filter went with the recording.
    send(Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(m_recorded.size(), 1u);
    m_recorder.stopRecording();  // already stopped: no second change
    EXPECT_EQ(isRecordingSignals, 2);
}

}  // namespace
