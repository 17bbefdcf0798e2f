#include "ui/widgets/KeyboardFocusRing.h"
#include "ui/widgets/WindowShortcuts.h"

#include <memory>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "ui/DesignTokens.h"
#include "ui/widgets/AccessibleCells.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/EditorKeyMonitor.h"
#include "ui/widgets/InspectorViews.h"
#include "ui/widgets/RichSlider.h"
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

// A painted button that is one choice of a few.
class Tile final : public QAbstractButton {
public:
    explicit Tile(QWidget* parent) : QAbstractButton(parent) {
        setText(QStringLiteral("Warm"));
        setFixedSize(80, 60);
        setAccessibleChoice(*this, [this] { return chosen; }, 10);
    }
    bool chosen = false;

protected:
    void paintEvent(QPaintEvent*) override {}
};

// The kit's painted controls in an editor's window, by Tab and arrows alone: chips, the mode
// switch, a card slider and a tile. Each is one stop of Tab wearing the ring, round the cell
// the keyboard is on; the arrows move from cell to cell (past a disabled one) or step the
// slider, Return and Space press, and the window's own arrow keys wait while they do.
class PaintedControlsTest : public testing::Test {
protected:
    static void SetUpTestSuite() { testing_support::ensureApplication(); }
    void SetUp() override {
        m_window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(m_window.get());
        m_chips = new LookChips({"Soft", "Long", "Glow"}, 0, false, m_window.get());
        m_chips->onSelect = [this](int i) { m_chipsPicked.push_back(i); };
        m_modes = new EditorModeSwitch({{.id = "still", .title = "Still", .symbol = "photo"},
                                        {.id = "soon", .title = "Soon", .symbol = "film", .isEnabled = false},
                                        {.id = "motion", .title = "Motion", .symbol = "film"}},
                                       m_window.get());
        m_modes->setSelection("still");
        m_modes->onSelect = [this](const std::string& id) { m_modesPicked.push_back(id); };
        InspectorContext card;
        card.inCard = true;
        m_slider = new RichSlider({.title = "Padding", .range = {0, 40}, .defaultValue = 0}, 10, card, m_window.get());
        m_slider->onChange = [this] { ++m_changes; };
        m_slider->onEnded = [this] { ++m_ends; };
        m_tile = new Tile(m_window.get());
        QObject::connect(m_tile, &QAbstractButton::clicked, [this] { ++m_tileClicks; });
        for (QWidget* control : std::initializer_list<QWidget*>{m_chips, m_modes, m_slider, m_tile}) layout->addWidget(control);
        m_window->resize(400, 300);
        KeyboardFocusRing::shared().addWindow(m_window.get());
        m_windowArrows = std::make_unique<EditorKeyMonitor>(*m_window, [this](const EditorKeyPress& press) {
            if (press.keyCode != 123 && press.keyCode != 124) return false;
            ++m_arrowsForTheWindow;
            return true;
        });
        m_window->show();
        m_window->activateWindow();
        ASSERT_TRUE(testing_support::processEventsUntil([&] { return m_window->isActiveWindow(); }));
        // The keyboard starts on nothing, as in a window just opened on its canvas.
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    }
    void TearDown() override {
        m_windowArrows.reset();
        m_window.reset();
    }

    void press(int key) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : m_window.get();
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QString());
            QApplication::sendEvent(target, &event);
        }
    }
    // The ring round the keyboard's cell: inside the cell, in the target's coordinates.
    static bool ringInside(const QRectF& cell) {
        const QRectF frame = KeyboardFocusRing::shared().frameRect();
        return !frame.isEmpty() && cell.contains(frame);
    }

    std::unique_ptr<QWidget> m_window;
    LookChips* m_chips = nullptr;
    EditorModeSwitch* m_modes = nullptr;
    RichSlider* m_slider = nullptr;
    Tile* m_tile = nullptr;
    std::unique_ptr<EditorKeyMonitor> m_windowArrows;
    std::vector<int> m_chipsPicked;
    std::vector<std::string> m_modesPicked;
    int m_changes = 0, m_ends = 0, m_tileClicks = 0, m_arrowsForTheWindow = 0;
};

TEST_F(PaintedControlsTest, ChipsAndTheModeSwitchMoveByArrowsAndPressByReturnAndSpace) {
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), m_chips);
    EXPECT_EQ(KeyboardFocusRing::shared().target(), m_chips);
    EXPECT_EQ(keyboardCell(m_chips), 0) << "it starts on the chosen chip";
    EXPECT_TRUE(ringInside(m_chips->chipRect(0)));
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    EXPECT_EQ(keyboardCell(m_chips), 2) << "the last chip holds";
    EXPECT_TRUE(ringInside(m_chips->chipRect(2)));
    EXPECT_TRUE(m_chipsPicked.empty()) << "moving picks nothing";
    press(Qt::Key_Return);
    press(Qt::Key_Left);
    press(Qt::Key_Space);
    EXPECT_EQ(m_chipsPicked, (std::vector{2, 1}));
    EXPECT_EQ(m_arrowsForTheWindow, 0) << "the chips' arrows are theirs";

    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), m_modes);
    EXPECT_EQ(keyboardCell(m_modes), 0);
    press(Qt::Key_Right);
    EXPECT_EQ(keyboardCell(m_modes), 2) << "the disabled segment is passed by";
    EXPECT_TRUE(ringInside(m_modes->segmentRect(2)));
    press(Qt::Key_Return);
    press(Qt::Key_Home);
    EXPECT_EQ(keyboardCell(m_modes), 0);
    EXPECT_EQ(m_modesPicked, std::vector<std::string>{"motion"});

    // A screen reader meets the cells: named, the chosen one selected, the keyboard's focused.
    QAccessibleInterface* modes = QAccessible::queryAccessibleInterface(m_modes);
    ASSERT_NE(modes, nullptr);
    ASSERT_EQ(modes->childCount(), 3);
    EXPECT_EQ(modes->child(2)->text(QAccessible::Name), "Motion");
    EXPECT_TRUE(modes->child(0)->state().selected);
    EXPECT_TRUE(modes->child(0)->state().focused);
    EXPECT_TRUE(modes->child(1)->state().disabled);
    EXPECT_EQ(modes->focusChild(), modes->child(0));
}

// In a sheet with a default button (an export sheet's Export) Return is that button's wherever
// the keyboard is, as with the desktop's own choice controls; Space chooses the chip.
TEST_F(PaintedControlsTest, InASheetWithADefaultButtonReturnPressesItAndSpaceChooses) {
    QDialog sheet;
    auto* layout = new QVBoxLayout(&sheet);
    auto* chips = new LookChips({"MOV", "MP4", "GIF"}, 0, false, &sheet);
    std::vector<int> picked;
    chips->onSelect = [&](int i) { picked.push_back(i); };
    auto* confirm = new QPushButton(QStringLiteral("Export"), &sheet);
    confirm->setDefault(true);
    int confirmed = 0;
    QObject::connect(confirm, &QPushButton::clicked, [&] { ++confirmed; });
    layout->addWidget(chips);
    layout->addWidget(confirm);
    sheet.show();
    sheet.activateWindow();
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return sheet.isActiveWindow(); }));
    chips->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), chips);
    press(Qt::Key_Right);
    press(Qt::Key_Return);
    EXPECT_TRUE(picked.empty());
    EXPECT_EQ(confirmed, 1);
    press(Qt::Key_Space);
    EXPECT_EQ(picked, std::vector{1});
}

TEST_F(PaintedControlsTest, TheCardSliderStepsATwentiethAndTheTileIsAChoice) {
    m_tile->chosen = true;
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    QWidget* track = QApplication::focusWidget();
    ASSERT_EQ(track, m_slider->track());
    EXPECT_EQ(KeyboardFocusRing::shared().target(), track);
    press(Qt::Key_Right);
    EXPECT_DOUBLE_EQ(m_slider->value(), 12);
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    EXPECT_DOUBLE_EQ(m_slider->value(), 8);
    EXPECT_EQ(m_changes, 3);
    EXPECT_EQ(m_ends, 3) << "each step is an edit of its own";
    EXPECT_EQ(m_arrowsForTheWindow, 0);
    QAccessibleInterface* slider = QAccessible::queryAccessibleInterface(track);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->role(), QAccessible::Slider);
    EXPECT_EQ(slider->text(QAccessible::Name), "Padding");
    EXPECT_EQ(slider->text(QAccessible::Value), "20 percent");
    ASSERT_NE(slider->valueInterface(), nullptr);
    EXPECT_DOUBLE_EQ(slider->valueInterface()->minimumStepSize().toDouble(), 2);
    slider->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_DOUBLE_EQ(m_slider->value(), 10);

    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), m_tile);
    EXPECT_EQ(KeyboardFocusRing::shared().target(), m_tile);
    press(Qt::Key_Return);
    press(Qt::Key_Space);
    EXPECT_EQ(m_tileClicks, 2);
    QAccessibleInterface* tile = QAccessible::queryAccessibleInterface(m_tile);
    EXPECT_TRUE(tile->state().selected);
    m_tile->chosen = false;
    EXPECT_FALSE(tile->state().selected);
    EXPECT_EQ(tile->text(QAccessible::Name), "Warm");
}

}  // namespace
}  // namespace ui
