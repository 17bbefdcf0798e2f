#include "library/view/CaptureLibraryView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <gtest/gtest.h>

#include "CaptureLibraryViewFixture.h"
#include "library/view/CaptureCard.h"
#include "library/view/CaptureLibraryGrid.h"
#include "library/view/LibrarySidebar.h"
#include "support/PopupWatch.h"
#include "ui/widgets/AccessibleCells.h"
#include "ui/widgets/KeyboardFocusRing.h"

namespace library {
namespace {

// The keys of the Library window, on the shared fixture under a suite of their own.
class CaptureLibraryViewKeysTest : public CaptureLibraryViewTest {};

TEST_F(CaptureLibraryViewKeysTest, Keys) {
    show(fourKinds());
    struct Case {
        const char* why;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool handled;
    };
    // Nothing selected, selection mode off.
    for (const Case& c : {Case{"Backspace alone is not the Library's", Qt::Key_Backspace, Qt::NoModifier, false},
                          Case{"Escape goes on to the window", Qt::Key_Escape, Qt::NoModifier, false},
                          Case{"Alt never", Qt::Key_A, Qt::AltModifier | Qt::ControlModifier, false},
                          Case{"F10 without Shift opens no menu", Qt::Key_F10, Qt::NoModifier, false},
                          Case{"Ctrl+F focuses the search", Qt::Key_F, Qt::ControlModifier, true}}) {
        EXPECT_EQ(m_view->handleKey(c.key, c.modifiers), c.handled) << c.why;
    }
    m_model->setSelection({});
    EXPECT_TRUE(m_view->handleKey(Qt::Key_Left, Qt::NoModifier));
    EXPECT_EQ(m_model->selection(), std::set<std::string>{"M"});  // the last visible card

    EXPECT_TRUE(m_view->handleKey(Qt::Key_A, Qt::ControlModifier));
    EXPECT_EQ(m_model->selection().size(), 4u);
    EXPECT_TRUE(m_view->showsSelectionCapsule());
    // Escape is the capsule's xmark, "Back to one".
    EXPECT_TRUE(m_view->handleKey(Qt::Key_Escape, Qt::NoModifier));
    EXPECT_EQ(m_model->selection().size(), 1u);
    EXPECT_FALSE(m_view->handleKey(Qt::Key_Escape, Qt::NoModifier)) << "with one left it goes on to the window";
    EXPECT_TRUE(m_view->handleKey(Qt::Key_A, Qt::ControlModifier));

    m_view->setSelecting(true);
    EXPECT_TRUE(m_model->selection().empty());
    EXPECT_EQ(m_view->selectionBarText(), "Select captures");
    EXPECT_TRUE(m_view->handleKey(Qt::Key_Escape, Qt::NoModifier));
    EXPECT_FALSE(m_view->isSelecting());

    // Return renames the one selected capture; Space previews it.
    m_model->setSelection({"A"});
    EXPECT_TRUE(m_view->handleKey(Qt::Key_Return, Qt::NoModifier));
    ASSERT_TRUE(m_model->renamingItem().has_value());
    EXPECT_EQ(m_model->renamingItem()->id, "A");
    m_model->setRenamingItem(std::nullopt);
    EXPECT_TRUE(m_view->handleKey(Qt::Key_Space, Qt::NoModifier));
    waitUntil([this] { return !m_model->operationTitle(); });
    EXPECT_EQ(m_host.quickLooks, std::vector<fs::path>{"/data/History/shot.png"});
}

// Typed into a field the way a user types: one key event a character.
void type(QWidget& field, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(&field, &press);
    }
}

void pressKey(QWidget& widget, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &press);
}

// Rename opens on the capture's own name every time (a file's name without its extension):
// after another capture was renamed, and on the first Rename of a run alike. Return stores what
// was typed.
TEST_F(CaptureLibraryViewKeysTest, RenameStartsFromTheCapturesOwnName) {
    show(fourKinds());
    for (const auto& [id, name] : {std::pair{"A", "shot"}, {"B", "X"}, {"M", "motion"}, {"A", "shot"}}) {
        SCOPED_TRACE(id);
        m_model->setSelection({id});
        ASSERT_TRUE(m_view->handleKey(Qt::Key_Return, Qt::NoModifier));
        CaptureCard* card = m_view->grid().cardFor(id);
        ASSERT_NE(card, nullptr);
        auto* field = card->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(field->isVisible());
        EXPECT_EQ(field->text().toStdString(), name);
        field->selectAll();
        type(*field, QStringLiteral("Third one"));
        EXPECT_EQ(m_model->renameText(), QStringLiteral("Third one"));
        pressKey(*field, Qt::Key_Return);
        EXPECT_FALSE(m_model->renamingItem().has_value());
        EXPECT_EQ(m_model->statusMessage(), "Renamed");
    }
}

// In selection mode only what the user picked is selected: once two picked captures are
// deleted nothing is, through the refresh that follows, so a second Delete trashes nothing.
TEST_F(CaptureLibraryViewKeysTest, NothingIsSelectedAfterADeleteInSelectionMode) {
    std::vector<CaptureLibraryItem> items;
    for (int i = 0; i < 4; ++i) {
        CaptureLibraryItem item = makeItem("I" + std::to_string(i), "s" + std::to_string(i) + ".png", 10 - i);
        item.fileURL = root() / "History" / item.name;
        writeFile(item.fileURL, "x");
        items.push_back(item);
    }
    show(items);
    m_view->setSelecting(true);
    for (const char* id : {"I1", "I2"}) {
        CaptureCard* card = m_view->grid().cardFor(id);
        ASSERT_NE(card, nullptr);
        const QPointF centre = QRectF(card->rect()).center();
        QMouseEvent press(QEvent::MouseButtonPress, centre, card->mapToGlobal(centre), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(card, &press);
    }
    ASSERT_EQ(m_model->selection(), (std::set<std::string>{"I1", "I2"}));

    EXPECT_TRUE(m_view->handleKey(Qt::Key_Backspace, Qt::NoModifier));
    EXPECT_TRUE(m_model->selection().empty());
    waitUntil([this] { return !m_model->operationTitle(); });
    m_scanned = {items[0], items[3]};
    m_clock.advance(CaptureLibraryModel::kRefreshDelay);
    waitUntil([this] { return !m_model->isLoading(); });
    EXPECT_EQ(m_model->visibleItems().size(), 2u);
    EXPECT_TRUE(m_model->selection().empty());
    EXPECT_EQ(m_view->selectionBarText(), "Select captures");

    EXPECT_TRUE(m_view->handleKey(Qt::Key_Backspace, Qt::NoModifier));
    waitUntil([this] { return !m_model->operationTitle(); });
    EXPECT_EQ(m_workspace->trashed().size(), 2u);
    EXPECT_TRUE(fs::exists(items[0].fileURL));
    EXPECT_TRUE(fs::exists(items[3].fileURL));

    // Out of selection mode the card taking a deleted one's place is selected, as ever.
    m_view->setSelecting(false);
    m_model->setSelection({"I0"});
    m_actions->perform(CaptureLibraryAction::trash);
    EXPECT_EQ(m_model->selection(), std::set<std::string>{"I3"});
    waitUntil([this] { return !m_model->operationTitle(); });
}

// A field of the Library's window keeps its keys while another window of the program is the
// active one (the Library shown again after a capture, before the desktop activates it): Ctrl+A
// and Return are the field's, not the grid's Select All and Rename.
TEST_F(CaptureLibraryViewKeysTest, AFieldKeepsItsKeysWhileAnotherWindowIsActive) {
    show(fourKinds());
    m_model->setSelection({"A"});
    QPushButton elsewhere;  // say, a preview card's button
    elsewhere.setFocusPolicy(Qt::StrongFocus);
    elsewhere.show();
    elsewhere.activateWindow();
    elsewhere.setFocus();
    waitUntil([&] { return QApplication::focusWidget() == &elsewhere; });
    QLineEdit& field = m_view->searchField();
    field.setFocus();
    ASSERT_EQ(m_view->window()->focusWidget(), &field);
    ASSERT_NE(QApplication::focusWidget(), &field);

    ulong time = 1;  // each key its own moment: the view tells one key from the next by it
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_A, Qt::ControlModifier}, {Qt::Key_Return, Qt::NoModifier}}) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        press.setTimestamp(++time);
        QCoreApplication::sendEvent(&field, &press);
    }
    EXPECT_EQ(m_model->selection(), std::set<std::string>{"A"});
    EXPECT_FALSE(m_model->renamingItem().has_value());
}

// The grid scrolled away from the selected card (the wheel moves no selection): Space shows
// the card it previews.
TEST_F(CaptureLibraryViewKeysTest, SpaceBringsThePreviewedCardIntoView) {
    std::vector<CaptureLibraryItem> many;
    for (int i = 0; i < 60; ++i) many.push_back(makeItem("I" + std::to_string(100 + i), "s.png", 100 - i));
    show(many);
    m_model->setSelection({"I100"});
    CaptureLibraryGrid& grid = m_view->grid();
    QScrollBar& bar = *grid.verticalScrollBar();
    ASSERT_GT(bar.maximum(), 0);
    bar.setValue(bar.maximum());
    QCoreApplication::processEvents();
    ASSERT_EQ(grid.cardFor("I100"), nullptr) << "the first row is out of view";

    EXPECT_TRUE(m_view->handleKey(Qt::Key_Space, Qt::NoModifier));
    const CaptureCard* card = grid.cardFor("I100");
    ASSERT_NE(card, nullptr);
    const QRect inView(card->mapTo(grid.viewport(), QPoint()), card->size());
    EXPECT_TRUE(grid.viewport()->rect().contains(inView));
    waitUntil([this] { return !m_model->operationTitle(); });
    EXPECT_EQ(m_host.quickLooks.size(), 1u);
}

// Keys as the window gets them: sent to the widget with the focus (the window's own when none
// has it), each at a moment of its own, press then release.
class KeyboardOnlyTest : public CaptureLibraryViewKeysTest {
protected:
    void SetUp() override {
        CaptureLibraryViewKeysTest::SetUp();
        ui::KeyboardFocusRing::shared().addWindow(m_view.get());
        m_view->activateWindow();
        waitUntil([this] { return m_view->isActiveWindow(); });
    }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : m_view.get();
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, key, modifiers, key == Qt::Key_Space ? QStringLiteral(" ") : QString());
            event.setTimestamp(++m_time);
            QCoreApplication::sendEvent(target, &event);
        }
    }
    // Tab until `reached` has the focus; false when it never comes round.
    bool tabTo(const QWidget* reached) {
        for (int i = 0; i < 40 && QApplication::focusWidget() != reached; ++i) key(Qt::Key_Tab);
        return QApplication::focusWidget() == reached;
    }
    // Captures A and B, newest first, with files in the History folder.
    std::vector<CaptureLibraryItem> twoOnDisk() {
        std::vector<CaptureLibraryItem> items;
        for (const char* id : {"A", "B"}) {
            CaptureLibraryItem item = makeItem(id, std::string(id) + ".png", id[0] == 'A' ? 2 : 1);
            item.fileURL = root() / "History" / item.name;
            writeFile(item.fileURL, "x");
            items.push_back(item);
        }
        return items;
    }
    ulong m_time = 1000;
};

// The window opens with the keys on the grid; from there Tab reaches every filter (the first
// first), Settings, Select, the search field and the grid, and the stop it reaches wears the
// ring. A filter takes its own Return, Space and
// arrows: they choose it or move on, and never rename or preview a capture.
TEST_F(KeyboardOnlyTest, TabReachesTheSidebarAndItsRowsTakeTheirOwnKeys) {
    show(fourKinds());
    m_model->setSelection({"A"});
    LibrarySidebar& sidebar = m_view->sidebar();
    key(Qt::Key_Right);
    EXPECT_EQ(m_model->selection(), std::set<std::string>{"B"}) << "before any Tab the keys are the grid's";
    std::vector<QWidget*> stops;
    for (int i = 0; i < 14; ++i) {
        key(Qt::Key_Tab);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(ui::KeyboardFocusRing::shared().target(), QApplication::focusWidget());
        stops.push_back(QApplication::focusWidget());
    }
    EXPECT_EQ(stops.front(), sidebar.row(0)) << "the first Tab goes to the first filter";
    const auto reached = [&](QWidget* stop) { return std::ranges::find(stops, stop) != stops.end(); };
    for (int row = 0; row <= LibrarySidebar::kSettingsRow; ++row) EXPECT_TRUE(reached(sidebar.row(row))) << row;
    EXPECT_TRUE(reached(&m_view->searchField()));
    EXPECT_TRUE(reached(&m_view->grid()));
    EXPECT_TRUE(std::ranges::any_of(stops, [](QWidget* stop) { return qobject_cast<LibrarySelectButton*>(stop); }));

    ASSERT_TRUE(tabTo(sidebar.row(2)));
    key(Qt::Key_Return);
    EXPECT_EQ(m_model->filter(), CaptureLibraryFilter::recordings);
    EXPECT_FALSE(m_model->renamingItem().has_value()) << "Return on a filter renames nothing";
    key(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), sidebar.row(3)) << "Down goes on to the next filter";
    key(Qt::Key_Space);
    EXPECT_EQ(m_model->filter(), CaptureLibraryFilter::motion);
    EXPECT_TRUE(m_host.quickLooks.empty()) << "Space on a filter previews nothing";
    ASSERT_TRUE(tabTo(sidebar.row(LibrarySidebar::kSettingsRow)));
    key(Qt::Key_Return);
    EXPECT_FALSE(m_windowState.page().showsCaptures());
}

// In the grid Up and Down move a row, Ctrl+O opens the selected capture in the editor, and the
// menu key or Shift+F10 opens its menu, which shows that key beside Edit.
TEST_F(KeyboardOnlyTest, TheGridMovesByRowsOpensTheEditorAndItsMenu) {
    std::vector<CaptureLibraryItem> many;
    for (int i = 0; i < 12; ++i) many.push_back(makeItem("I" + std::to_string(10 + i), "s.png", 100 - i));
    show(many);
    ASSERT_TRUE(tabTo(&m_view->grid()));
    const int columns = m_view->grid().columns().count;
    ASSERT_GT(columns, 1);
    ASSERT_LT(columns, 12);
    m_model->setSelection({"I10"});
    key(Qt::Key_Down);
    EXPECT_EQ(m_model->selection(), std::set<std::string>{"I" + std::to_string(10 + columns)});
    key(Qt::Key_Up);
    EXPECT_EQ(m_model->selection(), std::set<std::string>{"I10"});

    key(Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(m_host.editorsOpened, std::vector<fs::path>{"/data/History/s.png"});

    for (const auto& [opener, modifiers] : {std::pair{Qt::Key_Menu, Qt::NoModifier}, {Qt::Key_F10, Qt::ShiftModifier}}) {
        SCOPED_TRACE(opener);
        QStringList items;
        testing_support::PopupWatch watch([&](QWidget& popup) {
            for (QAction* action : popup.actions())
                if (!action->isSeparator()) items << action->text() + "|" + action->shortcut().toString();
            popup.close();
        });
        key(opener, modifiers);
        waitUntil([&] { return watch.acted(); });
        ASSERT_TRUE(watch.acted()) << "no menu opened";
        ASSERT_FALSE(items.isEmpty());
        EXPECT_EQ(items.front(), QStringLiteral("Edit|Ctrl+O"));
        EXPECT_TRUE(items.contains(QStringLiteral("Rename|")));
    }
}

// A control that goes away with the keyboard on it hands the keyboard back to the grid, not on to
// the first filter: the name field after a rename, and the selection bar after its Done.
TEST_F(KeyboardOnlyTest, TheKeysComeBackToTheGridWhenTheirControlGoes) {
    show(fourKinds());
    ASSERT_TRUE(tabTo(&m_view->grid()));
    m_model->setSelection({"A"});
    key(Qt::Key_Return);
    QWidget* field = QApplication::focusWidget();
    ASSERT_NE(qobject_cast<QLineEdit*>(field), nullptr) << "Return opens the name field";
    key(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), &m_view->grid());
    key(Qt::Key_Space);
    waitUntil([this] { return !m_model->operationTitle(); });
    EXPECT_EQ(m_host.quickLooks.size(), 1u) << "Space previews again";

    m_view->setSelecting(true);
    const auto* bar = m_view->findChild<LibrarySelectionBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(tabTo(bar));
    key(Qt::Key_End);
    EXPECT_EQ(ui::keyboardCell(bar), LibrarySelectionBar::done);
    key(Qt::Key_Return);
    EXPECT_FALSE(m_view->isSelecting());
    EXPECT_EQ(QApplication::focusWidget(), &m_view->grid());
}

// A rename in progress lives through a popup that borrows the keys (the field's own Cut, Copy
// and Paste menu, a card's menu) and goes with its capture: a Move to Trash from the card's
// menu ends it, and should the move fail the card comes back as a card, not a name field.
TEST_F(KeyboardOnlyTest, ARenameOutlastsAPopupAndEndsWithItsCapture) {
    const std::vector<CaptureLibraryItem> items = twoOnDisk();
    show(items);
    m_model->setSelection({"A"});
    key(Qt::Key_Return);
    CaptureCard* card = m_view->grid().cardFor("A");
    ASSERT_NE(card, nullptr);
    auto* field = card->findChild<QLineEdit*>();
    waitUntil([&] { return QApplication::focusWidget() == field; });
    ASSERT_EQ(QApplication::focusWidget(), field);
    type(*field, QStringLiteral("Typed"));

    QMenu popup;
    popup.addAction(QStringLiteral("Paste"));
    popup.popup(field->mapToGlobal(QPoint(4, 4)));
    waitUntil([&] { return QApplication::activePopupWidget() == &popup; });
    EXPECT_TRUE(m_model->renamingItem().has_value()) << "the popup ended the rename";
    EXPECT_TRUE(field->isVisible());
    popup.close();
    waitUntil([&] { return QApplication::focusWidget() == field; });
    EXPECT_EQ(m_model->renameText(), QStringLiteral("Typed"));
    ASSERT_TRUE(m_model->renamingItem().has_value());
    // Rename chosen again from the card's menu starts over: the field shows the name that
    // Return would store.
    const auto choose = [&](const QString& title) {
        testing_support::PopupWatch watch([&](QWidget& menu) {
            for (QAction* action : menu.actions())
                if (action->text() == title) action->trigger();
            menu.close();
        });
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(10, 10), card->mapToGlobal(QPoint(10, 10)));
        QCoreApplication::sendEvent(card, &menuEvent);
        return watch.acted();
    };
    ASSERT_TRUE(choose(QStringLiteral("Rename")));
    EXPECT_EQ(field->text(), m_model->renameText());

    m_workspace->refuseToTrash(items[0].fileURL);
    ASSERT_TRUE(choose(QStringLiteral("Move to Trash")));
    waitUntil([this] { return !m_model->operationTitle(); });
    m_clock.advance(CaptureLibraryModel::kRefreshDelay);
    waitUntil([this] { return !m_model->isLoading() && m_model->visibleItems().size() == 2; });
    EXPECT_TRUE(m_model->errorMessage().has_value()) << "the refused move says so";
    EXPECT_FALSE(m_model->renamingItem().has_value());
    CaptureCard* back = m_view->grid().cardFor("A");
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->findChild<QLineEdit*>()->isVisible()) << "the card came back as a name field";
}

// The card being renamed keeps its field, the keys and the name typed so far while the wheel
// scrolls it out of view and while new captures push it further down: a Space typed then is a
// space of the name, not a Quick Look, and Return stores the name.
TEST_F(KeyboardOnlyTest, ARenameOutlastsItsCardLeavingTheView) {
    std::vector<CaptureLibraryItem> items;
    for (int i = 0; i < 40; ++i) items.push_back(makeItem("I" + std::to_string(100 + i), "s.png", 100 - i));
    show(items);
    m_model->setSelection({"I100"});
    key(Qt::Key_Return);
    auto* field = m_view->grid().cardFor("I100")->findChild<QLineEdit*>();
    waitUntil([&] { return QApplication::focusWidget() == field; });
    ASSERT_EQ(QApplication::focusWidget(), field);
    type(*field, QStringLiteral("Far"));

    QScrollBar& bar = *m_view->grid().verticalScrollBar();
    ASSERT_GT(bar.maximum(), 0);
    bar.setValue(bar.maximum());
    for (int i = 0; i < 12; ++i) items.insert(items.begin(), makeItem("N" + std::to_string(i), "new.png", 200 + i));
    show(items);
    EXPECT_EQ(QApplication::focusWidget(), field);
    key(Qt::Key_Space);
    type(*field, QStringLiteral("away"));
    EXPECT_TRUE(m_host.quickLooks.empty());
    EXPECT_EQ(m_model->renameText(), QStringLiteral("Far away"));
    key(Qt::Key_Return);
    EXPECT_FALSE(m_model->renamingItem().has_value());
    EXPECT_EQ(m_model->statusMessage(), "Renamed");
}

// The Settings page hides the captures, and their keys with them: Space, Return, Ctrl+A and
// Ctrl+Backspace there leave the selected capture alone; back on the captures they work again.
TEST_F(KeyboardOnlyTest, TheCapturesKeysRestOnTheSettingsPage) {
    const std::vector<CaptureLibraryItem> items = twoOnDisk();
    show(items);
    m_model->setSelection({"A"});
    m_windowState.setPage(LibraryWindowState::Page::settingsPage(LibraryWindowState::SettingsSection::capture));
    for (const auto& [pressed, modifiers] : {std::pair{Qt::Key_Space, Qt::NoModifier},
                                             {Qt::Key_A, Qt::ControlModifier},
                                             {Qt::Key_Backspace, Qt::ControlModifier},
                                             {Qt::Key_Return, Qt::NoModifier}}) {
        key(pressed, modifiers);
    }
    waitUntil([this] { return !m_model->operationTitle(); });
    EXPECT_TRUE(m_host.quickLooks.empty());
    EXPECT_FALSE(m_model->renamingItem().has_value());
    EXPECT_EQ(m_model->selection(), std::set<std::string>{"A"});
    EXPECT_TRUE(m_workspace->trashed().empty());
    EXPECT_TRUE(fs::exists(items[0].fileURL));

    m_windowState.setPage(LibraryWindowState::Page::captures());
    m_view->setFocus();
    key(Qt::Key_Space);
    waitUntil([this] { return !m_model->operationTitle(); });
    EXPECT_EQ(m_host.quickLooks.size(), 1u);
}

}  // namespace
}  // namespace library
