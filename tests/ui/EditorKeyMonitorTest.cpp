#include "ui/widgets/EditorKeyMonitor.h"

#include <memory>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "platform/KeyCodes.h"
#include "support/QtTestApplication.h"

namespace ui {
namespace {

class EditorKeyMonitorTest : public testing::Test {
protected:
    void SetUp() override {
        m_window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(m_window.get());
        m_field = new QLineEdit(m_window.get());
        m_plain = new QWidget(m_window.get());
        m_plain->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(m_field);
        layout->addWidget(m_plain);
        m_monitor = new EditorKeyMonitor(*m_window, [this](const EditorKeyPress& key) {
            m_seen.push_back(key);
            return m_claims;
        });
        m_window->show();
        m_window->activateWindow();
        ASSERT_TRUE(testing_support::processEventsUntil([&] { return m_window->isActiveWindow(); }));
        m_plain->setFocus();
    }

    // Sends a key press to the focused widget; true when something swallowed it.
    bool press(int key, Qt::KeyboardModifiers modifiers, const QString& text = {}) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : m_window.get();
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        event.setAccepted(false);
        QApplication::sendEvent(target, &event);
        return event.isAccepted() && m_seen.size() > m_before;
    }

    QApplication& m_app = testing_support::ensureApplication();
    std::unique_ptr<QWidget> m_window;
    QLineEdit* m_field = nullptr;
    QWidget* m_plain = nullptr;
    EditorKeyMonitor* m_monitor = nullptr;
    std::vector<EditorKeyPress> m_seen;
    std::size_t m_before = 0;
    bool m_claims = true;
};

TEST_F(EditorKeyMonitorTest, OffersKeysOfItsActiveWindowWithTheDesktopModifiers) {
    EXPECT_TRUE(press(Qt::Key_Slash, Qt::ControlModifier, "/"));
    ASSERT_EQ(m_seen.size(), 1u);
    EXPECT_EQ(m_seen[0].modifiers, platform::kModifierCommand);
    EXPECT_EQ(m_seen[0].characters, "/");
    m_seen.clear();
    press(Qt::Key_R, Qt::ShiftModifier | Qt::MetaModifier, "R");
    ASSERT_EQ(m_seen.size(), 1u);
    EXPECT_EQ(m_seen[0].modifiers, platform::kModifierShift | platform::kModifierControl);
    EXPECT_EQ(m_seen[0].characters, "R");
    EXPECT_EQ(m_seen[0].keyCode, 15);
}

TEST_F(EditorKeyMonitorTest, KeysGoToAFocusedTextFieldAndToNobodyWhileInactive) {
    m_field->setFocus();
    press(Qt::Key_S, Qt::ControlModifier, "\x13");
    EXPECT_TRUE(m_seen.empty());
    m_plain->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), m_plain);
    m_monitor->setActive(false);
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(m_seen.empty());
    m_monitor->setActive(true);
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(m_seen.size(), 1u);
}

TEST_F(EditorKeyMonitorTest, NoKeyIsOfferedWhileADialogIsUpOnTheWindow) {
    auto* sheet = new QDialog(m_window.get());
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
    press(Qt::Key_Slash, Qt::ControlModifier, "/");
    QKeyEvent event(QEvent::KeyPress, Qt::Key_Slash, Qt::ControlModifier, "/");
    QApplication::sendEvent(m_plain, &event);
    EXPECT_TRUE(m_seen.empty());
    sheet->reject();
    delete sheet;
}

TEST_F(EditorKeyMonitorTest, AKeyItDeclinesGoesOn) {
    m_claims = false;
    m_field->setFocus();
    m_monitor->setActive(true);
    m_field->clear();
    // Declined keys reach the widget: a plain letter into a field is the field's anyway, so
    // check on the window itself.
    m_plain->setFocus();
    QKeyEvent event(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, "q");
    event.setAccepted(false);
    QApplication::sendEvent(m_plain, &event);
    EXPECT_EQ(m_seen.size(), 1u);
    EXPECT_FALSE(event.isAccepted());
}

}  // namespace
}  // namespace ui
