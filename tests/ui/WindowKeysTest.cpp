#include "ui/widgets/KeyboardFocusRing.h"
#include "ui/widgets/WindowShortcuts.h"

#include <memory>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "ui/DesignTokens.h"
#include "support/QtTestApplication.h"

namespace ui {
namespace {

// A window of two buttons and a text field, shown and active.
class WindowKeysTest : public testing::Test {
protected:
    void SetUp() override {
        m_window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(m_window.get());
        m_first = new QPushButton(QStringLiteral("First"), m_window.get());
        m_second = new QPushButton(QStringLiteral("Second"), m_window.get());
        m_field = new QLineEdit(m_window.get());
        for (QPushButton* button : {m_first, m_second}) {
            button->setFocusPolicy(Qt::StrongFocus);
            button->setFixedSize(120, 32);
            // A flat face, so that only the ring can put the accent colour on it.
            button->setStyleSheet(QStringLiteral("QPushButton { background: #808080; border: none; }"));
            layout->addWidget(button);
        }
        layout->addWidget(m_field);
        m_window->show();
        m_window->activateWindow();
        ASSERT_TRUE(testing_support::processEventsUntil([&] { return m_window->isActiveWindow(); }));
        m_first->setFocus(Qt::OtherFocusReason);
    }

    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : m_window.get();
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(target, &event);
    }

    // The colour at the middle of a button's left edge, just inside it.
    static QColor edge(QPushButton* button) {
        const QImage picture = button->grab().toImage();
        return picture.pixelColor(1, picture.height() / 2);
    }

    QApplication& m_app = testing_support::ensureApplication();
    std::unique_ptr<QWidget> m_window;
    QPushButton* m_first = nullptr;
    QPushButton* m_second = nullptr;
    QLineEdit* m_field = nullptr;
};

TEST_F(WindowKeysTest, TabDrawsTheRingInTheAccentOfTheAppearanceAndAClickTakesItAway) {
    KeyboardFocusRing& ring = KeyboardFocusRing::shared();
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), m_second);
    EXPECT_EQ(ring.target(), nullptr) << "a window that did not ask shows no ring";

    ring.addWindow(m_window.get());
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), m_first);
    EXPECT_EQ(ring.target(), m_first);
    EXPECT_EQ(edge(m_first), tokens::accent.resolve(Appearance::light));
    EXPECT_EQ(edge(m_second), QColor(0x80, 0x80, 0x80));

    forceAppearance(m_window.get(), Appearance::dark);
    EXPECT_EQ(edge(m_first), tokens::accent.resolve(Appearance::dark));

    // A click gives the focus: the style's own focus look, no ring.
    m_second->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(ring.target(), nullptr);
    EXPECT_EQ(edge(m_first), QColor(0x80, 0x80, 0x80));
    EXPECT_NE(edge(m_second), tokens::accent.resolve(Appearance::dark));
}

// Qt moves the focus on by Tab itself when the focused control goes away: no key was pressed,
// so no ring shows.
TEST_F(WindowKeysTest, FocusMovedOnFromAHiddenControlShowsNoRing) {
    KeyboardFocusRing& ring = KeyboardFocusRing::shared();
    ring.addWindow(m_window.get());
    ASSERT_EQ(QApplication::focusWidget(), m_first);
    m_first->hide();
    ASSERT_EQ(QApplication::focusWidget(), m_second);
    EXPECT_EQ(ring.target(), nullptr);
    press(Qt::Key_Tab);
    EXPECT_EQ(ring.target(), QApplication::focusWidget()) << "Tab itself still shows it";
}

TEST_F(WindowKeysTest, EscapeLeavesATextFieldFirstAndThenClosesTheWindow) {
    m_field->setFocus(Qt::MouseFocusReason);
    const auto escape = [&](Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::KeyPress, Qt::Key_Escape, modifiers);
        return closeOnEscape(*m_window, event);
    };
    EXPECT_FALSE(escape(Qt::ShiftModifier)) << "only a plain Escape";
    EXPECT_TRUE(escape(Qt::NoModifier));
    EXPECT_FALSE(m_field->hasFocus());
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_TRUE(escape(Qt::NoModifier));
    EXPECT_FALSE(m_window->isVisible());
}

}  // namespace
}  // namespace ui
