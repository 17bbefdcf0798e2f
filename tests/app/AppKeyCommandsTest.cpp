#include "app/AppKeyCommands.h"

#include <memory>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "support/QtTestApplication.h"

namespace app {
namespace {

// A window whose text field has the focus, over the program's key commands.
class AppKeyCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(m_window.get());
        m_field = new QLineEdit(m_window.get());
        layout->addWidget(m_field);
        m_window->show();
        m_window->activateWindow();
        ASSERT_TRUE(testing_support::processEventsUntil([&] { return m_window->isActiveWindow(); }));
        m_field->setFocus();
    }

    // Sends a key press to the focused widget; true when something took it.
    bool press(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : m_window.get();
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        return QApplication::sendEvent(target, &event) && event.isAccepted();
    }

    QApplication& m_app = testing_support::ensureApplication();
    std::unique_ptr<QWidget> m_window;
    QLineEdit* m_field = nullptr;
    int m_settings = 0;
    int m_quits = 0;
    bool m_overlay = false;
    AppKeyCommands m_keys{{.showSettings = [this] { ++m_settings; },
                           .quit = [this] { ++m_quits; },
                           .isCaptureOverlayActive = [this] { return m_overlay; }}};
};

TEST_F(AppKeyCommandsTest, CtrlCommaOpensSettingsAndCtrlQQuitsFromAnyWindowEvenATextField) {
    EXPECT_TRUE(press(Qt::Key_Comma, Qt::ControlModifier, ","));
    EXPECT_EQ(m_settings, 1);
    EXPECT_TRUE(m_field->text().isEmpty()) << "the field never sees the key";
    EXPECT_TRUE(press(Qt::Key_Q, Qt::ControlModifier, "q"));
    EXPECT_EQ(m_quits, 1);

    press(Qt::Key_Comma, Qt::NoModifier, ",");
    press(Qt::Key_Comma, Qt::ControlModifier | Qt::ShiftModifier, "<");
    EXPECT_EQ(m_settings, 1);
    EXPECT_EQ(m_field->text(), ",") << "a plain comma is typed";
}

TEST_F(AppKeyCommandsTest, NothingWhileTheOverlayOrADialogHasTheKeyboard) {
    m_overlay = true;
    press(Qt::Key_Comma, Qt::ControlModifier, ",");
    EXPECT_EQ(m_settings, 0);
    m_overlay = false;

    QDialog dialog(m_window.get());
    dialog.setModal(true);
    dialog.show();
    ASSERT_TRUE(testing_support::processEventsUntil([] { return QApplication::activeModalWidget() != nullptr; }));
    press(Qt::Key_Q, Qt::ControlModifier, "q");
    EXPECT_EQ(m_quits, 0);
    dialog.reject();
    press(Qt::Key_Q, Qt::ControlModifier, "q");
    EXPECT_EQ(m_quits, 1);
}

}  // namespace
}  // namespace app
