#include "ui/widgets/EditorKeyMonitor.h"

#include <memory>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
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

// A widget that takes Backspace and leaves every other key.
class BackspaceTaker : public QWidget {
public:
    using QWidget::QWidget;
    int taken = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() != Qt::Key_Backspace) return QWidget::keyPressEvent(event);
        ++taken;
        event->accept();
    }
};

// A widget that handles its own keys gets them before the window's layer, also when the focus
// is on a widget inside it; only what it leaves reaches the layer, once. Other widgets, such as
// an editor's canvas, keep the layer first.
TEST_F(EditorKeyMonitorTest, AWidgetThatHandlesItsOwnKeysGetsThemFirst) {
    auto* owner = new BackspaceTaker(m_window.get());
    setHandlesOwnKeys(*owner);
    auto* inner = new QWidget(owner);
    auto* list = new QListWidget(m_window.get());
    list->addItems({"one", "two"});
    list->setCurrentRow(0);
    auto* canvas = new BackspaceTaker(m_window.get());
    for (QWidget* w : std::initializer_list<QWidget*>{owner, inner, list, canvas}) w->setFocusPolicy(Qt::StrongFocus);
    m_window->layout()->addWidget(owner);
    m_window->layout()->addWidget(list);
    m_window->layout()->addWidget(canvas);
    for (QWidget* w : std::initializer_list<QWidget*>{owner, inner, list, canvas}) w->show();
    EXPECT_EQ(ownKeysHandler(inner), owner);
    EXPECT_EQ(ownKeysHandler(list->viewport()), list);
    EXPECT_EQ(ownKeysHandler(canvas), nullptr);

    struct Case {
        const char* name;
        QWidget* focus;
        int key;
        std::size_t offered;  // to the layer
        int takenByOwner;
    };
    const Case cases[] = {
        {"the owner's own key", owner, Qt::Key_Backspace, 0, 1},
        {"a key the owner leaves", owner, Qt::Key_S, 1, 0},
        {"the owner's key, focus inside it", inner, Qt::Key_Backspace, 0, 1},
        {"a key it leaves, focus inside it", inner, Qt::Key_S, 1, 0},
        {"a list's arrow", list, Qt::Key_Down, 0, 0},
        {"a canvas key goes to the layer first", canvas, Qt::Key_Backspace, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_seen.clear();
        owner->taken = 0;
        canvas->taken = 0;
        c.focus->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), c.focus);
        QKeyEvent event(QEvent::KeyPress, c.key, Qt::NoModifier);
        QApplication::sendEvent(c.focus, &event);
        EXPECT_EQ(m_seen.size(), c.offered);
        EXPECT_EQ(owner->taken, c.takenByOwner);
        EXPECT_EQ(canvas->taken, 0) << "the layer claimed the key";
    }
    EXPECT_EQ(list->currentRow(), 1) << "the list moves to its next row";
}

}  // namespace
}  // namespace ui
