#include "library/view/CaptureLibraryView.h"

#include <QAccessible>
#include <QLineF>
#include <QMenu>
#include <QScrollBar>

#include "library/view/LibrarySidebar.h"
#include "ui/DesignTokens.h"
#include "ui/Motion.h"
#include "ui/widgets/AppearTransition.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/EditorSpinner.h"
#include "ui/widgets/RollingText.h"
#include "ui/widgets/HoverActionBar.h"
#include "ui/widgets/OverlayScrollBar.h"

#include "CaptureLibraryViewFixture.h"

namespace library {
namespace {

using Filter = CaptureLibraryFilter;

TEST(LibraryLayoutTest, GridColumnsAndCardSize) {
    struct Case {
        double offered;
        LibraryLayout layout;
        int count;
        double width;
    };
    for (const Case& c : {Case{1000, LibraryLayout::window, 4, 234}, Case{600, LibraryLayout::sheet, 3, 184},
                          Case{150, LibraryLayout::window, 1, 196}}) {
        SCOPED_TRACE(c.offered);
        const GridColumns columns = gridColumns(c.offered, c.layout);
        EXPECT_EQ(columns.count, c.count);
        EXPECT_DOUBLE_EQ(columns.width, c.width);
    }
    EXPECT_NEAR(cardHeight(170), 133.41, 0.005);
    EXPECT_NEAR(cardThumbnailHeight(170), 95.41, 0.005);
}

// Whether the bar shows depends on the whole area alone, and the columns always fit the width
// that is left beside it.
TEST(LibraryLayoutTest, GridPlanDependsOnTheAreaAlone) {
    constexpr double bar = 15;
    for (const LibraryLayout layout : {LibraryLayout::window, LibraryLayout::sheet}) {
        for (const QSizeF area : {QSizeF(150, 400), QSizeF(700, 500), QSizeF(1000, 700), QSizeF(1656, 960)}) {
            bool barShown = false;
            for (int count = 0; count <= 40; ++count) {
                SCOPED_TRACE(testing::Message() << area.width() << "x" << area.height() << " count " << count);
                const GridPlan plan = gridPlan(area, bar, count, 24, layout);
                const GridPlan whole = gridPlan(QSizeF(area.width(), 1e9), bar, count, 24, layout);
                EXPECT_EQ(plan.showsScrollBar, whole.contentSize.height() > area.height());
                const double width = area.width() - (plan.showsScrollBar ? bar : 0);
                EXPECT_EQ(plan.columns.count, gridColumns(width, layout).count);
                EXPECT_DOUBLE_EQ(plan.columns.width, gridColumns(width, layout).width);
                if (!plan.showsScrollBar) { EXPECT_LE(plan.contentSize.height(), area.height()); }
                // One more card never takes the bar away.
                EXPECT_TRUE(plan.showsScrollBar || !barShown);
                barShown = plan.showsScrollBar;
            }
        }
    }
    // Inset 8 on each side: a 1000-point window holds four 234-point columns exactly.
    const GridPlan plan = gridPlan(QSizeF(1000, 2000), 15, 4, 24, LibraryLayout::window);
    EXPECT_EQ(plan.columns.count, 4);
    EXPECT_DOUBLE_EQ(plan.columns.width, 234);
    EXPECT_DOUBLE_EQ(plan.contentSize.width(), 1000);
    EXPECT_DOUBLE_EQ(plan.contentSize.height(), 8 + cardHeight(234) + 8 + 24);
}


TEST(LibraryLayoutTest, EmptyStates) {
    EXPECT_EQ(emptyState(std::nullopt, "", false, false, "Alt+1").detail,
              "Screenshots, recordings and GIFs land here the moment you take them. Press Alt+1 from anywhere.");
    EXPECT_EQ(emptyState(Filter::gifs, "", false, false, "Alt+1").detail, "Press Alt+1, pick an area and choose GIF.");
    EXPECT_EQ(emptyState(Filter::gifs, "cat", false, true, "Alt+1").title, "No results for \u201Ccat\u201D");
    EXPECT_EQ(emptyState(Filter::gifs, "cat", true, false, "Alt+1").title, "Loading\u2026");
}


// The settings page's header chooses its section: every section, not only the first.
TEST_F(CaptureLibraryViewTest, TheSettingsPageChoosesItsSectionInItsHeader) {
    using Section = LibraryWindowState::SettingsSection;
    std::vector<Section> built;
    CaptureLibraryView view(*m_model, *m_actions, *m_thumbnails, m_windowState, LibraryLayout::window, 40,
                            {.settingsView = [&](Section section) -> QWidget* {
                                built.push_back(section);
                                return new QWidget;
                            }});
    view.resize(1200, 800);
    view.show();
    m_windowState.showSettings();
    ui::LookChips* chips = view.settingsSections();
    ASSERT_NE(chips, nullptr);
    ASSERT_TRUE(chips->isVisible());
    EXPECT_EQ(chips->selected(), 0);
    const Section sections[] = {Section::saving, Section::look, Section::app, Section::capture};
    for (const Section section : sections) {
        SCOPED_TRACE(static_cast<int>(section));
        const QPointF centre = chips->chipRect(static_cast<int>(section)).center();
        QMouseEvent release(QEvent::MouseButtonRelease, centre, chips->mapToGlobal(centre), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(chips, &release);
        EXPECT_EQ(m_windowState.page(), LibraryWindowState::Page::settingsPage(section));
        EXPECT_EQ(chips->selected(), static_cast<int>(section));
        ASSERT_FALSE(built.empty());
        EXPECT_EQ(built.back(), section);
    }
}

// A card's tooltip shows below it, never over its hover bar; its buttons have their own.
TEST_F(CaptureLibraryViewTest, ACardsTooltipLeavesItsButtonsClear) {
    show(fourKinds());
    CaptureCard& card = *m_view->grid().cardFor("A");
    QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), QPointF(20, 20));
    QApplication::sendEvent(&card, &enter);
    ASSERT_TRUE(card.isHovered());
    const auto tipLabel = []() -> QWidget* {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->inherits("QTipLabel") && widget->isVisible()) return widget;
        }
        return nullptr;
    };
    ui::HoverActionButton* copy = card.copyButton();
    ASSERT_TRUE(copy->isVisible());
    const QRect copyArea(copy->mapTo(&card, QPoint(0, 0)), copy->size());
    struct Case {
        const char* name;
        QWidget* target;
        QPoint point;
        QString text;
    };
    const Case cases[] = {
        {"above the bar", &card, QPoint(copyArea.center().x(), card.hoverBar()->geometry().top() - 2), card.toolTip()},
        {"on the Copy button", copy, QPoint(4, 4), QStringLiteral("Copy  Ctrl+C")},
        {"on Edit", card.primaryButton(), QPoint(4, 4), QStringLiteral("Edit  (double-click)")},
        {"on More", card.moreButton(), QPoint(4, 4), QStringLiteral("More")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QToolTip::hideText();
        QHelpEvent help(QEvent::ToolTip, c.point, c.target->mapToGlobal(c.point));
        QApplication::sendEvent(c.target, &help);
        QWidget* shown = nullptr;
        waitUntil([&] { return (shown = tipLabel()) != nullptr; });
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(QToolTip::text(), c.text);
        const QRect button(card.mapToGlobal(copyArea.topLeft()), copyArea.size());
        EXPECT_FALSE(shown->geometry().intersects(button)) << "the tooltip covers the Copy button";
        EXPECT_GE(shown->geometry().top(), card.mapToGlobal(QPoint(0, card.height())).y());
    }
    QToolTip::hideText();
}

// What a card says and offers, by the kind of capture: its second line, its hover buttons, its
// menu and what a screen reader hears.
TEST_F(CaptureLibraryViewTest, ACardNamesItsKindAndOffersItsActions) {
    std::vector<CaptureLibraryItem> items = fourKinds();
    items[0].pixelWidth = 1920;
    items[0].pixelHeight = 1080;
    items[1].pixelWidth = 640;
    items[1].pixelHeight = 400;
    items[2].hasEdits = true;
    items[2].cloudURL = "https://share.example/r";
    show(items);
    const std::vector<QString> withoutLink{"Edit", "Quick Look", "", "Copy", "", "Rename", "Export\u2026",
                                           "Show in Files", "", "Move to Trash"};
    const struct {
        const char* id;
        QString subtitle;
        QString primary;
        std::string symbol;
        std::vector<QString> menu;
    } cases[] = {
        {"A", "Screenshot \u00B7 1920 \u00D7 1080", "Edit", "pencil", withoutLink},
        {"B", "GIF \u00B7 640 \u00D7 400", "Play", "play.fill",
         {"Play", "Quick Look", "", "Copy", "", "Rename", "Export\u2026", "Show in Files", "", "Move to Trash"}},
        {"R", "Recording \u00B7 Edited", "Edit", "film",
         {"Edit", "Quick Look", "", "Copy", "Copy Link Again", "", "Rename", "Export\u2026", "Show in Files", "",
          "Move to Trash"}},
        {"M", "Video", "Play", "play.fill",
         {"Play", "Quick Look", "", "Copy", "", "Rename", "Export\u2026", "Show in Files", "", "Move to Trash"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        CaptureCard& card = *m_view->grid().cardFor(c.id);
        EXPECT_EQ(card.subtitle(), c.subtitle);
        EXPECT_EQ(card.primaryButton()->text(), c.primary);
        EXPECT_EQ(card.primaryButton()->systemImage(), c.symbol);
        EXPECT_EQ(card.primaryButton()->toolTip(), c.primary + "  (double-click)");
        EXPECT_EQ(card.moreButton()->accessibleName(), "More actions");
        const std::unique_ptr<QMenu> menu = card.makeActionMenu();
        std::vector<QString> titles;
        for (QAction* action : menu->actions()) titles.push_back(action->isSeparator() ? QString() : action->text());
        EXPECT_EQ(titles, c.menu);
    }

    // With uploads set up, a capture without a link offers to make one.
    m_uploader.configured = true;
    const std::unique_ptr<QMenu> menu = m_view->grid().cardFor("A")->makeActionMenu();
    EXPECT_EQ(menu->actions().at(4)->text(), "Copy Link");

    // The card is one element for a screen reader: its label, its selection and two actions.
    CaptureCard& card = *m_view->grid().cardFor("R");
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&card);
    ASSERT_NE(element, nullptr);
    const CaptureLibraryItem& item = card.item();
    EXPECT_EQ(element->text(QAccessible::Name).toStdString(),
              item.displayTitle() + ", Recording Project, " + item.detailText());
    EXPECT_EQ(element->childCount(), 0);
    m_model->setSelection({});
    EXPECT_FALSE(element->state().selected);
    m_model->setSelection({"R"});
    EXPECT_TRUE(element->state().selected);
    QAccessibleActionInterface* actions = element->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(actions->actionNames(), QStringList({"Edit", "Copy"}));
    std::vector<CaptureLibraryAction> requested;
    QObject::connect(&card, &CaptureCard::actionRequested, [&](CaptureLibraryAction a) { requested.push_back(a); });
    actions->doAction("Copy");
    actions->doAction("Edit");
    EXPECT_EQ(requested, (std::vector{CaptureLibraryAction::copy, CaptureLibraryAction::edit}));
    EXPECT_EQ(card.toolTip().contains(QStringLiteral("Recording Project \u00B7 ")), true);
}

// The sidebar: its heading in capitals, a count from 1 on, the chosen row selected for a screen
// reader too, and Settings leading to the settings page.
TEST_F(CaptureLibraryViewTest, TheSidebarShowsCountsAndTheChosenFilter) {
    show(fourKinds());
    LibrarySidebar& sidebar = m_view->sidebar();
    EXPECT_EQ(sidebar.heading()->shownText(), "CAPTURES");
    EXPECT_EQ(sidebar.row(0)->count(), 4);
    EXPECT_EQ(sidebar.row(0)->text(), "All Captures");
    EXPECT_EQ(sidebar.row(LibrarySidebar::kSettingsRow)->count(), 0);
    EXPECT_TRUE(sidebar.row(0)->isSelected());
    sidebar.row(2)->click();
    EXPECT_EQ(m_model->filter(), Filter::recordings);
    EXPECT_FALSE(sidebar.row(0)->isSelected());
    QAccessibleInterface* recordings = QAccessible::queryAccessibleInterface(sidebar.row(2));
    ASSERT_NE(recordings, nullptr);
    EXPECT_TRUE(recordings->state().selected);
    EXPECT_EQ(recordings->text(QAccessible::Name), "Recordings");
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(sidebar.row(1))->state().selected);

    sidebar.row(LibrarySidebar::kSettingsRow)->click();
    EXPECT_FALSE(m_windowState.page().showsCaptures());
    EXPECT_TRUE(sidebar.row(LibrarySidebar::kSettingsRow)->isSelected());
    EXPECT_FALSE(sidebar.row(2)->isSelected());
    sidebar.row(1)->click();  // back to the captures, filtered
    EXPECT_TRUE(m_windowState.page().showsCaptures());
    EXPECT_EQ(m_model->filter(), Filter::screenshots);
}

// The hover look of a sidebar row and of a selection-bar button fades in on the quick
// animation; a row's changed count rolls its digits, or replaces them at once under reduce
// motion.
TEST_F(CaptureLibraryViewTest, RowsAndButtonsFadeTheirHoverAndCountsRoll) {
    foundation::FakeClock clock;
    ui::useMotionClock(&clock);
    const auto tint = [](ui::Appearance) { return QColor(Qt::red); };
    LibrarySidebarRow row(QStringLiteral("Recordings"), "video", tint);
    SelectionBarButton button(QStringLiteral("Copy"), "doc.on.doc", tint, QStringLiteral("Copy the files"));
    const struct {
        QWidget* widget;
        std::function<double()> hover;
    } hovered[] = {{&row, [&] { return row.hoverAmount(); }}, {&button, [&] { return button.hoverAmount(); }}};
    for (const auto& h : hovered) {
        SCOPED_TRACE(h.widget->metaObject()->className());
        h.widget->resize(176, 30);
        h.widget->show();
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(h.widget, &enter);
        EXPECT_EQ(h.hover(), 0);
        clock.advance(0.06);
        waitUntil([&] { return h.hover() > 0; });
        EXPECT_LT(h.hover(), 1);
        clock.advance(0.07);
        waitUntil([&] { return h.hover() == 1; });
    }

    row.setCount(9);
    EXPECT_FALSE(row.countText()->isRolling()) << "a first count just shows";
    row.setCount(10);
    EXPECT_EQ(row.countText()->text(), "10");
    EXPECT_TRUE(row.countText()->isRolling());

    const bool reduced = ui::editorReduceMotion();
    ui::setEditorReduceMotion(true);
    LibrarySidebarRow still(QStringLiteral("GIFs"), "sparkles", tint);
    still.setCount(9);
    still.setCount(10);
    EXPECT_FALSE(still.countText()->isRolling());
    EXPECT_EQ(still.countText()->text(), "10");
    ui::setEditorReduceMotion(reduced);
    ui::useMotionClock(nullptr);
}

// When captures go to the Trash, the cards that stay close up on a spring (0.34 s, damping
// 0.86): the card after the first trashed one slides from where it was into its place, and
// stays on its way when the selection moves meanwhile; under reduce motion it is there at once.
TEST_F(CaptureLibraryViewTest, CardsCloseUpOnASpringWhenTrashedCapturesLeave) {
    foundation::FakeClock clock;
    ui::useMotionClock(&clock);
    // A view timed by the test's clock.
    m_view = std::make_unique<CaptureLibraryView>(*m_model, *m_actions, *m_thumbnails, m_windowState,
                                                  LibraryLayout::window, 40, CaptureLibraryView::Options{});
    m_view->resize(1200, 800);
    m_view->show();
    const bool reduced = ui::editorReduceMotion();
    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "under reduce motion" : "with motion");
        ui::setEditorReduceMotion(reduce);
        const std::string tag = reduce ? "r" : "m";
        show({makeItem(tag + "1", tag + "1.png", 9), makeItem(tag + "2", tag + "2.png", 8),
              makeItem(tag + "3", tag + "3.png", 7)});
        CaptureLibraryGrid& grid = m_view->grid();
        const QPoint trashedPlace = grid.cardFor(tag + "1")->pos();
        const QPoint before = grid.cardFor(tag + "2")->pos();
        ASSERT_NE(trashedPlace, before);

        m_actions->moveToTrash({m_model->visibleItems().front()});
        CaptureCard* card = grid.cardFor(tag + "2");
        ASSERT_NE(card, nullptr);
        if (reduce) {
            EXPECT_EQ(card->pos(), trashedPlace);
        } else {
            EXPECT_EQ(card->pos(), before) << "it starts where it was";
            clock.advance(0.08);
            waitUntil([&] { return card->pos() != before; });
            const double covered = QLineF(before, card->pos()).length() / QLineF(before, trashedPlace).length();
            EXPECT_GT(covered, 0.1);
            EXPECT_LT(covered, 0.9) << "on the spring, on its way";
            m_model->setSelection({tag + "3"});
            EXPECT_NE(card->pos(), trashedPlace) << "a new selection doesn't cut the slide short";
            const QPoint early = card->pos();
            clock.advance(0.1);
            waitUntil([&] { return card->pos() != early; });
            EXPECT_NE(card->pos(), trashedPlace) << "a 0.34 s spring is not there after 0.18 s";
            clock.advance(1.5);
            waitUntil([&] { return card->pos() == trashedPlace; });
        }
        waitUntil([&] { return !m_model->operationTitle(); });
    }
    ui::setEditorReduceMotion(reduced);
    ui::useMotionClock(nullptr);
}

TEST_F(CaptureLibraryViewTest, CountsCardsAndTheEmptyState) {
    show({});
    EXPECT_EQ(m_view->grid().isVisible(), false);
    EXPECT_TRUE(m_view->emptyState().isVisible());

    show(fourKinds());
    const std::map<Filter, int> counts{
        {Filter::all, 4}, {Filter::screenshots, 1}, {Filter::recordings, 1}, {Filter::motion, 1}, {Filter::gifs, 1}};
    EXPECT_EQ(m_model->counts(), counts);
    EXPECT_TRUE(m_view->grid().isVisible());
    EXPECT_EQ(m_view->grid().cardCount(), 4);
    ASSERT_NE(m_view->grid().cardFor("A"), nullptr);
    EXPECT_EQ(m_view->toolbarTitle(), "All Captures");

    // A card 170 wide titles its Copy button; 169 doesn't.
    CaptureCard& card = *m_view->grid().cardFor("A");
    card.setCardWidth(170);
    EXPECT_TRUE(card.copyShowsTitle());
    EXPECT_EQ(card.copyButton()->text(), "Copy");
    EXPECT_LE(card.hoverBar()->width(), 170);
    EXPECT_EQ(card.height(), 133);
    card.setCardWidth(169);
    EXPECT_FALSE(card.copyShowsTitle());
    EXPECT_EQ(card.copyButton()->text(), "");
}

// A card keeps what it drew over its picture between frames; every change of what it shows
// still reaches the screen, and going back draws it as before.
TEST_F(CaptureLibraryViewTest, ACardShowsEachChangeOnItsNextPicture) {
    show(fourKinds());
    m_model->setSelection({});
    QCoreApplication::processEvents();
    CaptureCard& card = *m_view->grid().cardFor("A");
    const QImage resting = card.grab().toImage();
    EXPECT_EQ(card.grab().toImage(), resting);

    // Each change drawn once its movement has come to rest.
    m_model->setSelection({"A"});
    waitUntil([&] { return card.motion().selected == 1; });
    const QImage selected = card.grab().toImage();
    EXPECT_NE(selected, resting);
    m_view->setSelecting(true);
    waitUntil([&] { return card.motion().selecting == 1 && card.motion().selected == 0; });
    EXPECT_NE(card.grab().toImage(), selected);
    m_view->setSelecting(false);
    m_model->setSelection({});
    waitUntil([&] { return card.motion().selecting == 0; });
    EXPECT_EQ(card.grab().toImage(), resting);

    ui::forceAppearance(m_view.get(), ui::Appearance::dark);
    EXPECT_NE(card.grab().toImage(), resting);
    ui::forceAppearance(m_view.get(), ui::Appearance::light);
    EXPECT_EQ(card.grab().toImage(), resting);

    CaptureLibraryItem renamed = card.item();
    renamed.name = "Quarterly";
    card.setItem(renamed);
    EXPECT_NE(card.grab().toImage(), resting);
}

// A card's picture has the grid card's 1-point edge, stronger under the pointer, so a dark
// recording's card stands apart from the dark page.
// The card's changes move rather than jump: what follows the pointer on its spring (the quick
// animation under reduce motion), the hover bar rising as it fades in, the selection and
// selection mode on the quick animation.
TEST_F(CaptureLibraryViewTest, ACardsChangesMoveOnTheirCurves) {
    foundation::FakeClock clock;
    ui::useMotionClock(&clock);
    const bool reduced = ui::editorReduceMotion();
    show(fourKinds());
    m_model->setSelection({});
    CaptureCard& card = *m_view->grid().cardFor("A");
    // Time on the motion clock moves on by `seconds`; the card's next frame draws it.
    const auto later = [&](double seconds, const std::function<double()>& part) {
        const double before = part();
        clock.advance(seconds);
        waitUntil([&] { return part() != before; });
        return part();
    };
    const auto hover = [&] { return card.motion().hover; };
    const auto controls = [&] { return card.motion().controls; };

    QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), QPointF(20, 20));
    QApplication::sendEvent(&card, &enter);
    EXPECT_EQ(hover(), 0) << "the hover starts where it was";
    ASSERT_TRUE(card.hoverBar()->isVisible()) << "the bar takes clicks from the start";
    const int lowBar = card.hoverBar()->geometry().bottom();
    const double early = later(0.05, hover);
    EXPECT_GT(early, 0);
    EXPECT_LT(early, 1);
    EXPECT_LT(later(0.07, hover), 0.99) << "on the spring, not yet there after the quick animation's 0.12 s";
    waitUntil([&] {
        clock.advance(0.05);
        return controls() == 1 && card.hoverBar()->geometry().bottom() < lowBar;
    });
    EXPECT_EQ(lowBar - card.hoverBar()->geometry().bottom(), 6) << "the bar rises 6 points as it fades in";

    ui::setEditorReduceMotion(true);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&card, &leave);
    const double leaving = later(0.06, hover);
    EXPECT_GT(leaving, 0);
    EXPECT_LT(leaving, 1);
    EXPECT_EQ(later(0.07, hover), 0) << "under reduce motion the quick animation";
    ui::setEditorReduceMotion(reduced);

    m_view->setSelecting(true);
    m_model->setSelection({"A"});
    const auto selected = [&] { return card.motion().selected; };
    const auto selecting = [&] { return card.motion().selecting; };
    EXPECT_EQ(selected(), 0);
    const double halfway = later(0.06, selected);
    EXPECT_GT(halfway, 0);
    EXPECT_LT(halfway, 1);
    EXPECT_GT(selecting(), 0) << "the check fades in with selection mode";
    EXPECT_EQ(later(0.07, selected), 1);
    EXPECT_EQ(selecting(), 1);
    ui::useMotionClock(nullptr);
}

// A capture that joins the grid comes in: its card fades in as it grows from 0.86 of its size
// (only fades under reduce motion); the grid's first cards, and those already shown, just show.
// One that leaves goes out the same way.
TEST_F(CaptureLibraryViewTest, ACaptureThatJoinsOrLeavesTheGridComesInOrGoesOut) {
    foundation::FakeClock clock;
    ui::useMotionClock(&clock);
    const bool reduced = ui::editorReduceMotion();
    ui::setEditorReduceMotion(false);
    std::vector<CaptureLibraryItem> items = fourKinds();
    show(items);
    EXPECT_EQ(m_view->grid().cardFor("A")->graphicsEffect(), nullptr) << "the first cards appear with the grid";
    QWidget& content = *m_view->grid().widget();

    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "reduce motion" : "motion");
        ui::setEditorReduceMotion(reduce);
        const std::string id = reduce ? "O" : "N";
        items.insert(items.begin(), makeItem(id, id + ".png", reduce ? 7 : 6));
        show(items);
        CaptureCard* card = m_view->grid().cardFor(id);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(m_view->grid().cardFor("A")->graphicsEffect(), nullptr) << "a card already shown stays";
        ASSERT_NE(card->graphicsEffect(), nullptr);
        EXPECT_EQ(card->entrance().opacity, 0);
        EXPECT_DOUBLE_EQ(card->entrance().scale, reduce ? 1 : 0.86);
        const QPoint centre = card->geometry().center();
        const QColor unseen = content.grab().toImage().pixelColor(centre);

        clock.advance(0.05);
        waitUntil([&] { return card->entrance().opacity > 0; });
        EXPECT_LT(card->entrance().opacity, 1);
        if (reduce) {
            EXPECT_EQ(card->entrance().scale, 1) << "no growth under reduce motion";
        } else {
            EXPECT_GT(card->entrance().scale, 0.86);
            EXPECT_LT(card->entrance().scale, 1);
        }
        clock.advance(0.1);
        waitUntil([&] { return card->graphicsEffect() == nullptr; });
        EXPECT_EQ(card->entrance().opacity, 1) << "in after the quick animation's 0.12 s";
        EXPECT_EQ(card->entrance().scale, 1);
        EXPECT_NE(content.grab().toImage().pixelColor(centre), unseen) << "the card was drawn faded out";
    }

    // One leaves: its picture goes out where it was, shrinking as it fades.
    ui::setEditorReduceMotion(false);
    const QRect place = m_view->grid().cardFor("O")->geometry();
    items.erase(items.begin());
    show(items);
    const auto exits = content.findChildren<CaptureCardExit*>();
    ASSERT_EQ(exits.size(), 1);
    QPointer<CaptureCardExit> exit = exits.front();
    EXPECT_EQ(exit->geometry(), place);
    EXPECT_EQ(exit->opacity(), 1);
    clock.advance(0.05);
    waitUntil([&] { return exit->opacity() < 1; });
    EXPECT_GT(exit->opacity(), 0);
    EXPECT_GT(exit->scale(), 0.86);
    EXPECT_LT(exit->scale(), 1);
    clock.advance(0.1);
    waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return exit.isNull();
    });
    ui::setEditorReduceMotion(reduced);
    ui::useMotionClock(nullptr);
}

TEST_F(CaptureLibraryViewTest, CardPicturesHaveTheirEdge) {
    EXPECT_DOUBLE_EQ(captureCardEdge(false).opacity, 0.09);
    EXPECT_DOUBLE_EQ(captureCardEdge(true).opacity, 0.18);
    EXPECT_DOUBLE_EQ(captureCardEdge(false).width, 1);
    EXPECT_GT(captureCardEdge(false).opacity * 255 * captureCardEdge(false).width, 16)
        << "white at this strength shows on black (the 0.5-point edge at 8 % gave 10 levels)";
}

// Counts the resizes of the grid's viewport. A layout that feeds back on its own scroll bar
// resizes it without end; past a thousand the bar is pinned so the test can end and fail.
class ResizeCounter : public QObject {
public:
    explicit ResizeCounter(QAbstractScrollArea& area) : m_area(area) { area.viewport()->installEventFilter(this); }
    int count = 0;
    bool runaway = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Resize) return false;
        if (++count > 1000 && !runaway) {
            runaway = true;
            m_area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        }
        return false;
    }

private:
    QAbstractScrollArea& m_area;
};

// Each count at heights just short of and just enough for its cards at the full width: there a
// scroll bar narrows the columns enough for the cards to fit without it.
TEST_F(CaptureLibraryViewTest, TheGridSettlesForEveryCountAndSize) {
    m_view->hide();
    CaptureLibraryGrid grid(*m_model, *m_thumbnails, LibraryLayout::window);
    ResizeCounter resizes(grid);
    const double bar = ui::OverlayScrollBar::kWidth;
    const auto* overlay = grid.findChild<ui::OverlayScrollBar*>();
    ASSERT_NE(overlay, nullptr);
    for (int count = 0; count <= 40; ++count) {
        std::vector<CaptureLibraryItem> items;
        for (int i = 0; i < count; ++i) items.push_back(makeItem("I" + std::to_string(100 + i), "s.png", 100 - i));
        show(items);
        for (const int width : {1656, 1000, 700}) {
            const double whole = gridPlan(QSizeF(width, 1e9), bar, count, 24, LibraryLayout::window).contentSize.height();
            for (const int height : {static_cast<int>(std::ceil(whole)) - 1, static_cast<int>(std::ceil(whole))}) {
                SCOPED_TRACE(testing::Message() << width << "x" << height << " count " << count);
                resizes.count = 0;
                grid.resize(width, height);
                grid.show();
                ASSERT_FALSE(resizes.runaway);
                // Settled: more turns of the event loop move nothing.
                for (int turn = 0; turn < 3; ++turn) QCoreApplication::processEvents();
                resizes.count = 0;
                for (int turn = 0; turn < 20; ++turn) QCoreApplication::processEvents();
                ASSERT_FALSE(resizes.runaway);
                ASSERT_EQ(resizes.count, 0);
                const QScrollBar& scrollBar = *grid.verticalScrollBar();
                const GridPlan plan = gridPlan(QSizeF(width, height), bar, count, 24, LibraryLayout::window);
                EXPECT_EQ(plan.showsScrollBar, height < whole);
                // The bar shows while there is something to scroll, always in the strip the plan
                // left it (where the narrower columns fit without scrolling, the strip stays empty).
                EXPECT_EQ(overlay->isVisible(), scrollBar.maximum() > 0);
                if (overlay->isVisible()) { EXPECT_TRUE(plan.showsScrollBar); }
                EXPECT_EQ(overlay->geometry().right(), grid.width() - 1);
                EXPECT_EQ(grid.columns().count, plan.columns.count);
                if (count == 0) continue;
                ASSERT_NE(grid.cardFor("I100"), nullptr);
                EXPECT_EQ(grid.cardFor("I100")->width(), qRound(plan.columns.width));
                const int lastInRow = std::min(count, plan.columns.count) - 1;
                const CaptureCard& last = *grid.cardFor("I" + std::to_string(100 + lastInRow));
                EXPECT_LE(last.geometry().right(), overlay->geometry().left() - (plan.showsScrollBar ? kGridInset : 0));
            }
        }
    }
}

// Picking one card far down scrolls it into view on a spring; under reduce motion at once.
TEST_F(CaptureLibraryViewTest, ASingleSelectionScrollsItsCardIntoViewOnASpring) {
    std::vector<CaptureLibraryItem> many;
    for (int i = 0; i < 120; ++i) many.push_back(makeItem("I" + std::to_string(1000 + i), "s.png", 1000 - i));
    show(many);
    CaptureLibraryGrid& grid = m_view->grid();
    QScrollBar& bar = *grid.verticalScrollBar();
    ASSERT_EQ(bar.value(), 0);
    m_model->setSelection({"I1100"});  // checked before any event runs the spring
    const double target = grid.scrollTarget();
    EXPECT_GT(target, 0);
    EXPECT_LT(bar.value(), target) << "on its way, not there at once";
    EXPECT_TRUE(grid.scrollMotion()->isMoving());
    waitUntil([&] { return !grid.scrollMotion()->isMoving(); });
    EXPECT_EQ(bar.value(), qRound(target));
    const QRect card(grid.cardFor("I1100")->mapTo(grid.viewport(), QPoint()), grid.cardFor("I1100")->size());
    EXPECT_TRUE(grid.viewport()->rect().contains(card));

    ui::setEditorReduceMotion(true);
    m_model->setSelection({"I1000"});
    QCoreApplication::processEvents();
    EXPECT_EQ(bar.value(), 0);
    ui::setEditorReduceMotion(false);
}

TEST_F(CaptureLibraryViewTest, OnlyRowsInViewGetCards) {
    std::vector<CaptureLibraryItem> many;
    for (int i = 0; i < 400; ++i) many.push_back(makeItem("I" + std::to_string(1000 + i), "s.png", 1000 - i));
    show(many);
    EXPECT_GT(m_view->grid().cardCount(), 0);
    EXPECT_LT(m_view->grid().cardCount(), 60);
}

TEST_F(CaptureLibraryViewTest, TheSearchKeycapShowsWhileTheFieldIsEmptyAndUnfocused) {
    QLineEdit& field = m_view->searchField();
    auto* keycap = field.findChild<LibraryKeycap*>();
    ASSERT_NE(keycap, nullptr);
    EXPECT_EQ(keycap->key(), "Ctrl+F");
    EXPECT_TRUE(keycap->isVisible());
    EXPECT_DOUBLE_EQ(ui::interfaceSize(field.font()), 12.5) << "the field's text is 12.5, not rounded";
    // The glass is ink at 42 %, and at 75 % while the field holds the focus.
    const auto glassAlpha = [&] { return searchGlassAlpha(field); };
    const int unfocusedGlass = glassAlpha();
    QAction* clear = nullptr;
    for (QAction* action : field.actions())
        if (action->toolTip() == "Clear search") clear = action;
    ASSERT_NE(clear, nullptr);
    EXPECT_FALSE(clear->isVisible());
    QApplication::setActiveWindow(m_view.get());
    field.setFocus();
    // A click into the field takes the key cap away and darkens the glass, both eased out.
    auto* focusLook = field.findChild<ui::MotionAnimation*>("focusLook");
    ASSERT_NE(focusLook, nullptr);
    waitUntil([&] { return field.hasFocus() && !keycap->isVisible() && !focusLook->isMoving(); });
    EXPECT_FALSE(keycap->isVisible());
    EXPECT_GT(glassAlpha(), unfocusedGlass * 1.4) << "0.75 against 0.42";
    for (const QChar letter : QStringLiteral("shot")) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(letter));
        QApplication::sendEvent(&field, &key);
    }
    EXPECT_EQ(m_model->searchText(), "shot");
    EXPECT_TRUE(clear->isVisible());
    clear->trigger();  // cleared while focused: the end stays empty, the focus stays
    EXPECT_EQ(m_model->searchText(), "");
    EXPECT_TRUE(field.text().isEmpty());
    EXPECT_FALSE(clear->isVisible());
    EXPECT_TRUE(field.hasFocus());
    EXPECT_FALSE(keycap->isVisible());
    field.setText("shot");
    field.clearFocus();
    EXPECT_FALSE(keycap->isVisible());
    field.clear();  // cleared while not focused: back at once
    EXPECT_TRUE(keycap->isVisible());

    // The placeholder reads "Search" at every width and is never cut.
    for (const int width : {112, 140, 184}) {
        SCOPED_TRACE(width);
        field.setFixedWidth(width);
        QCoreApplication::processEvents();
        EXPECT_EQ(field.placeholderText(), "Search");
        EXPECT_LE(28 + field.fontMetrics().horizontalAdvance(field.placeholderText()) + 8, width);
    }
}

TEST_F(CaptureLibraryViewTest, TheNewCaptureButtonQuotesTheShortcutAsItIsNow) {
    std::string shortcut = "Alt+1";
    int captures = 0;
    bool busy = false;
    CaptureLibraryView view(*m_model, *m_actions, *m_thumbnails, m_windowState, LibraryLayout::window, 40,
                            {.shortcutText = [&] { return shortcut; },
                             .newCapture = [&] { ++captures; },
                             .isCaptureBusy = [&] { return busy; }});
    auto* button = view.findChild<NewCaptureButton*>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->shortcut(), "Alt+1");
    const int width = button->sizeHint().width();
    shortcut = "Ctrl+Shift+5";  // changed in the settings: shown at the next redraw
    EXPECT_EQ(button->shortcut(), "Ctrl+Shift+5");
    EXPECT_GT(button->sizeHint().width(), width);
    button->click();
    EXPECT_EQ(captures, 1);
    // While a recording or a scrolling capture runs it rests.
    busy = true;
    view.refreshCaptureBusy();
    EXPECT_FALSE(button->isEnabled());
    button->click();
    EXPECT_EQ(captures, 1);
    busy = false;
    view.refreshCaptureBusy();
    EXPECT_TRUE(button->isEnabled());
    // The sheet's layout has no such button.
    CaptureLibraryView sheet(*m_model, *m_actions, *m_thumbnails, m_windowState, LibraryLayout::sheet, 16,
                             {.newCapture = [&] { ++captures; }});
    EXPECT_EQ(sheet.findChild<NewCaptureButton*>(), nullptr);
}

TEST_F(CaptureLibraryViewTest, KeycapsKeepTheirSize) {
    LibraryKeycap digit(QStringLiteral("1"));
    EXPECT_EQ(digit.sizeHint(), LibraryKeycap::kMinimumSize);
    LibraryKeycap word(QStringLiteral("Ctrl+Shift"));
    EXPECT_GT(word.sizeHint().width(), LibraryKeycap::kMinimumSize.width());
    EXPECT_EQ(word.sizeHint().height(), LibraryKeycap::kMinimumSize.height());
    EXPECT_EQ(word.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(word.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
}

TEST_F(CaptureLibraryViewTest, NoticeShowsTheStatusForItsTime) {
    show(fourKinds());
    m_model->showStatus("Copied");
    EXPECT_EQ(m_view->noticeText(), "Copied");
    m_clock.advance(1.79);
    EXPECT_EQ(m_view->noticeText(), "Copied");
    m_clock.advance(0.01);
    EXPECT_EQ(m_view->noticeText(), "");
}

// A long error in a narrow window is cut short beside the toolbar's buttons, never under them;
// with room, the pill is as wide as its text allows.
TEST_F(CaptureLibraryViewTest, AnErrorInACrowdedToolbarStaysClearOfTheButtons) {
    show(fourKinds());
    m_model->setErrorMessage("Only pictures and videos can be added.");
    auto* pill = m_view->findChild<LibraryNoticePill*>();
    QPushButton* select = nullptr;
    for (auto* button : m_view->findChildren<QPushButton*>()) {
        if (button->text() == "Select") select = button;
    }
    ASSERT_NE(pill, nullptr);
    ASSERT_NE(select, nullptr);
    for (const int width : {1200, 760, 640}) {
        m_view->resize(width, 800);
        QCoreApplication::processEvents();
        SCOPED_TRACE(width);
        EXPECT_TRUE(pill->isVisible());
        EXPECT_LE(pill->geometry().right() + 12, select->geometry().left());
        EXPECT_EQ(pill->height(), 24);
    }
    m_view->resize(1200, 800);
    QCoreApplication::processEvents();
    EXPECT_EQ(pill->width(), pill->sizeHint().width());
}

// An operation turns a mini spinner beside its title; an error's ✕ says "Dismiss" while the
// rest of the pill shows the whole message.
TEST_F(CaptureLibraryViewTest, TheNoticePillSpinsForAnOperationAndOffersDismissOnAnError) {
    show(fourKinds());
    auto* pill = m_view->findChild<LibraryNoticePill*>();
    ASSERT_NE(pill, nullptr);
    m_model->setOperationTitle("Importing 2 files\u2026");
    QCoreApplication::processEvents();
    ASSERT_TRUE(pill->spinner()->isVisible());
    EXPECT_TRUE(pill->spinner()->isTurning());
    EXPECT_EQ(pill->toolTipAt(QPointF(20, 12)), "");

    m_model->setOperationTitle(std::nullopt);
    m_model->setErrorMessage("Only pictures and videos can be added.");
    QCoreApplication::processEvents();
    EXPECT_FALSE(pill->spinner()->isVisible());
    EXPECT_EQ(pill->toolTipAt(QPointF(pill->width() - 12, 12)), "Dismiss");
    EXPECT_TRUE(pill->toolTipAt(QPointF(30, 12)).contains("Only pictures and videos can be added."));
}

// Two or more selected: the capsule takes the title's place, scaling in from 0.94 about its
// leading edge as it fades in, and leaves the same way.
TEST_F(CaptureLibraryViewTest, TheSelectionCapsuleScalesInFromItsLeadingEdge) {
    show(fourKinds());
    auto* capsule = m_view->findChild<LibrarySelectionCapsule*>();
    ASSERT_NE(capsule, nullptr);
    auto* transition = capsule->findChild<ui::AppearTransition*>();
    ASSERT_NE(transition, nullptr);
    EXPECT_EQ(transition->hiddenScale(), 0.94);
    EXPECT_EQ(transition->anchor(), QPointF(0, 0.5));
    // Checked before any event runs: the transition moves only on the event loop's frames.
    m_model->setSelection({m_model->visibleItems()[0].id, m_model->visibleItems()[1].id});
    EXPECT_TRUE(capsule->isVisible());
    EXPECT_TRUE(transition->isMoving());
    waitUntil([&] { return !transition->isMoving(); });
    m_model->setSelection({});
    EXPECT_TRUE(capsule->isVisible()) << "on its way out";
    waitUntil([&] { return !capsule->isVisible(); });
    EXPECT_FALSE(capsule->isVisible());
}

// The selection-mode bar slides in over the grid, fading, and floats on its own shadow.
TEST_F(CaptureLibraryViewTest, TheSelectionBarCastsItsShadowOverTheGrid) {
    show({});
    auto* bar = m_view->findChild<LibrarySelectionBar*>();
    ASSERT_NE(bar, nullptr);
    // It comes in from the bottom edge, fading, and leaves the same way (checked before any
    // event runs: it moves only on the event loop's frames).
    m_view->setSelecting(true);
    ASSERT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->presence()->isMoving());
    waitUntil([&] { return !bar->presence()->isMoving(); });
    EXPECT_EQ(bar->presence()->value(), 1);
    const QPoint under = bar->mapTo(m_view.get(), QPoint(bar->width() / 2, bar->height() + 4));
    const auto shadeAt = [&] {
        const QImage shot = m_view->grab().toImage();
        return qGray(shot.pixel(under * shot.devicePixelRatio()));
    };
    const int shaded = shadeAt();
    m_view->setSelecting(false);
    EXPECT_TRUE(bar->isVisible()) << "on its way out";
    EXPECT_TRUE(bar->testAttribute(Qt::WA_TransparentForMouseEvents));
    waitUntil([&] { return !bar->isVisible(); });
    EXPECT_FALSE(bar->isVisible());
    EXPECT_LT(shaded, shadeAt() - 4) << "darker just below the bar";
}

// Several selected in the Library at its narrowest: the capsule gives up its buttons' titles
// so that the whole toolbar row fits, Select and New Capture included, with the xmark inside
// the capsule; at its first size and wider its buttons have their titles back.
TEST_F(CaptureLibraryViewTest, TheSelectionCapsuleLeavesRoomForTheToolbarsButtons) {
    CaptureLibraryView view(*m_model, *m_actions, *m_thumbnails, m_windowState, LibraryLayout::window, 40,
                            {.newCapture = [] {}});
    view.show();
    show(fourKinds());
    m_model->selectAll();
    auto* capsule = view.findChild<LibrarySelectionCapsule*>();
    auto* newCapture = view.findChild<NewCaptureButton*>();
    QPushButton* select = nullptr;
    for (auto* button : view.findChildren<QPushButton*>()) {
        if (button->text() == "Select") select = button;
    }
    ASSERT_NE(capsule, nullptr);
    ASSERT_NE(newCapture, nullptr);
    ASSERT_NE(select, nullptr);
    for (const int width : {760, 1000, 1400}) {
        view.resize(width, 660);
        QCoreApplication::processEvents();
        SCOPED_TRACE(width);
        ASSERT_TRUE(capsule->isVisible());
        EXPECT_LE(capsule->geometry().right() + 12, select->geometry().left());
        const QRect button(newCapture->mapTo(&view, QPoint()), newCapture->size());
        EXPECT_LE(button.right(), view.width()) << "New Capture runs off the row";
        EXPECT_LE(capsule->buttonRect(LibrarySelectionCapsule::collapse).right(), capsule->width());
        EXPECT_EQ(capsule->isCompact(), width == 760);
    }
    EXPECT_EQ(LibrarySelectionCapsule::toolTip(LibrarySelectionCapsule::collapse), "Back to one  Esc");
    EXPECT_EQ(LibrarySelectionCapsule::toolTip(LibrarySelectionCapsule::trash), "Move them to the Trash  Ctrl+\u232B");
}

// The capsule's buttons are buttons of their own: a click on one runs its action, and a screen
// reader hears its title, or its help once the capsule is too narrow for titles.
TEST_F(CaptureLibraryViewTest, TheSelectionCapsulesButtonsAreHeardAndPressed) {
    std::vector<int> pressed;
    LibrarySelectionCapsule capsule([&](int button) { pressed.push_back(button); });
    capsule.resize(capsule.sizeHint());
    capsule.show();
    const auto heard = [&](int button) {
        return QAccessible::queryAccessibleInterface(capsule.button(button))->text(QAccessible::Name);
    };
    EXPECT_EQ(heard(LibrarySelectionCapsule::trash), "Trash");
    EXPECT_EQ(heard(LibrarySelectionCapsule::collapse), "Back to one  Esc") << "a button without a title";
    EXPECT_FALSE(capsule.button(LibrarySelectionCapsule::collapse)->isTitleShown());
    capsule.button(LibrarySelectionCapsule::exportItems)->click();
    // A press and release over the drawn Trash reach that button.
    const QPointF trash = capsule.buttonRect(LibrarySelectionCapsule::trash).center();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QWidget* under = capsule.childAt(trash.toPoint());
        ASSERT_EQ(under, capsule.button(LibrarySelectionCapsule::trash));
        QMouseEvent event(type, under->mapFrom(&capsule, trash), capsule.mapToGlobal(trash), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(under, &event);
    }
    capsule.button(LibrarySelectionCapsule::collapse)->click();
    EXPECT_EQ(pressed, (std::vector<int>{LibrarySelectionCapsule::exportItems, LibrarySelectionCapsule::trash,
                                         LibrarySelectionCapsule::collapse}));
    // The buttons are as wide as their content, laid 2 apart after the count and 2 in from the
    // capsule's end.
    const QRectF copyRect = capsule.buttonRect(LibrarySelectionCapsule::copy);
    const QRectF exportRect = capsule.buttonRect(LibrarySelectionCapsule::exportItems);
    EXPECT_GT(exportRect.width(), copyRect.width()) << "Export is the longer word";
    EXPECT_EQ(exportRect.left(), copyRect.right() + 2);
    EXPECT_EQ(capsule.buttonRect(LibrarySelectionCapsule::collapse).right() + 2, capsule.width());

    capsule.resize(capsule.minimumSizeHint());
    ASSERT_TRUE(capsule.isCompact());
    EXPECT_FALSE(capsule.button(LibrarySelectionCapsule::copy)->isTitleShown());
    EXPECT_EQ(heard(LibrarySelectionCapsule::copy), "Copy the files  Ctrl+C");
    EXPECT_EQ(capsule.button(LibrarySelectionCapsule::copy)->geometry(),
              capsule.buttonRect(LibrarySelectionCapsule::copy).toAlignedRect());
    EXPECT_EQ(capsule.buttonRect(LibrarySelectionCapsule::copy).width(),
              capsule.buttonRect(LibrarySelectionCapsule::collapse).width())
        << "a symbol alone and 7 each side";
}

// The selection-mode bar at every width the grid gives it, in a window down to its narrowest
// and in the notch's sheet: no two parts overlap, so a press on the drawn "Copy" copies, and
// the buttons give up their titles before anything runs over.
TEST_F(CaptureLibraryViewTest, TheSelectionBarFitsEveryWidth) {
    std::vector<int> pressed;
    LibrarySelectionBar bar([&](int button) { pressed.push_back(button); });
    using B = LibrarySelectionBar;
    for (const int count : {0, 3, 1234}) {
        for (const int width : {260, 300, 360, 420, 480, 528, 560, 620}) {
            SCOPED_TRACE(std::to_string(width) + " wide, " + std::to_string(count) + " selected");
            bar.setCount(count);
            bar.resize(width, 48);
            std::vector<QRectF> parts;
            if (!bar.countRect().isNull()) parts.push_back(bar.countRect());
            for (int button : {B::selectAll, B::copy, B::exportItems, B::trash, B::done}) {
                if (!bar.buttonRect(button).isNull()) parts.push_back(bar.buttonRect(button));
            }
            EXPECT_GE(parts.size(), 4u) << "Copy, Export, Delete and Done always show";
            for (std::size_t i = 0; i < parts.size(); ++i) {
                EXPECT_TRUE(QRectF(bar.rect()).contains(parts[i])) << i;
                if (i > 0) EXPECT_LE(parts[i - 1].right(), parts[i].left()) << i;
            }
            if (width >= 420) {
                EXPECT_FALSE(bar.countRect().isNull()) << "the count has room";
                EXPECT_FALSE(bar.buttonRect(B::selectAll).isNull());
            }
        }
    }
    bar.resize(620, 48);
    EXPECT_FALSE(bar.isCompact());
    bar.resize(420, 48);
    EXPECT_TRUE(bar.isCompact());

    bar.setCount(2);
    for (const int width : {420, 620}) {
        bar.resize(width, 48);
        pressed.clear();
        for (int button : {B::selectAll, B::copy, B::exportItems, B::trash, B::done}) {
            const QPointF centre = bar.buttonRect(button).center();
            QMouseEvent press(QEvent::MouseButtonPress, centre, bar.mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(&bar, &press);
        }
        EXPECT_EQ(pressed, (std::vector<int>{B::selectAll, B::copy, B::exportItems, B::trash, B::done})) << width;
    }
    EXPECT_EQ(LibrarySelectionBar::toolTip(B::trash), "Move the selected captures to the Trash  \u232B");
}

// At the window's narrowest every toolbar control shows whole, side by side inside the margin,
// with or without a notice beside the title: the notice cuts its words short, the search field
// narrows and New Capture gives up its shortcut, then its title, before anything else is cut.
// Narrower still (a window manager that sizes windows itself), the controls keep their order
// inside the margin and the title is the one cut short.
TEST_F(CaptureLibraryViewTest, TheToolbarFitsTheNarrowestWindow) {
    // Inside a window, whose least size is the window's to keep, as the Library window's is.
    QWidget window;
    CaptureLibraryView view(*m_model, *m_actions, *m_thumbnails, m_windowState, LibraryLayout::window, 40,
                            {.newCapture = [] {}}, &window);
    window.show();
    show(fourKinds());
    auto* newCapture = view.findChild<NewCaptureButton*>();
    QPushButton* select = nullptr;
    for (auto* button : view.findChildren<QPushButton*>()) {
        if (button->text() == "Select") select = button;
    }
    ASSERT_NE(newCapture, nullptr);
    ASSERT_NE(select, nullptr);
    QLineEdit& search = view.searchField();
    auto* pill = view.findChild<LibraryNoticePill*>();
    ASSERT_NE(pill, nullptr);
    QLabel* title = nullptr;
    for (auto* label : view.findChildren<QLabel*>()) {
        if (label->text() == "All Captures") title = label;
    }
    ASSERT_NE(title, nullptr);
    const auto on = [&](QWidget* widget) { return QRect(widget->mapTo(&view, QPoint()), widget->size()); };
    const std::function<void()> notices[] = {
        [] {},
        [&] { m_model->setErrorMessage("Links are coming soon. For now, Copy or Export to share it."); },
        [&] { m_model->showStatus("Copied 3 captures"); },
    };
    for (const auto& notice : notices) {
        m_model->setErrorMessage(std::nullopt);
        m_clock.advance(2);  // a status message shown before has gone
        notice();
        for (const int width : {560, 760, 1000}) {
            view.setGeometry(0, 0, width, 660);
            QCoreApplication::processEvents();
            SCOPED_TRACE(std::to_string(width) + (pill->isVisible() ? " with " + pill->text() : std::string()));
            if (width >= 760) EXPECT_GE(title->width(), title->sizeHint().width()) << "the title shows whole";
            EXPECT_LT(on(view.findChild<LibrarySidebar*>()).right(), on(title).left());
            EXPECT_GT(title->width(), 0);
            if (pill->isVisible()) {
                EXPECT_LT(on(title).right(), on(pill).left());
                EXPECT_LE(on(pill).right() + 12, on(select).left());
                EXPECT_GE(pill->width(), pill->minimumSizeHint().width());
            }
            EXPECT_LT(on(select).right(), on(&search).left());
            EXPECT_LT(on(&search).right(), on(newCapture).left());
            EXPECT_LE(on(newCapture).right(), view.width() - 24) << "into the margin";
            EXPECT_GE(newCapture->width(), newCapture->minimumSizeHint().width());
            if (width >= 760) EXPECT_GE(search.width(), 112);
            if (!pill->isVisible()) EXPECT_EQ(newCapture->showsShortcut(), width == 1000);
            // Beside a notice at 760 the title of New Capture gives way; narrower, always.
            EXPECT_EQ(newCapture->isCompact(), width == 560 || (width == 760 && pill->isVisible()));
        }
    }
}

TEST_F(CaptureLibraryViewTest, DropsAddFilesAndRefuseTheRest) {
    show({});
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    const fs::path png = root() / "drop.png";
    ASSERT_TRUE(image.save(QString::fromStdString(png.string()), "PNG"));

    QMimeData textOnly;
    textOnly.setText("hello");
    QDragEnterEvent refusedEnter(QPoint(300, 300), Qt::CopyAction, &textOnly, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_view.get(), &refusedEnter);
    EXPECT_FALSE(refusedEnter.isAccepted());
    EXPECT_FALSE(m_view->isDropTargeted());

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QString::fromStdString(png.string()))});
    QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_view.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(m_view->isDropTargeted());
    // The highlight lies over the whole Library, sidebar too, 20 in from its sides, 32 from its
    // top in the window; it fades in.
    QWidget* overlay = m_view->dropOverlay();
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->geometry(), QRect(20, 32, m_view->width() - 40, m_view->height() - 32 - 8));
    EXPECT_NE(overlay->graphicsEffect(), nullptr) << "fading in";
    QDropEvent drop(QPointF(300, 300), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_view.get(), &drop);
    EXPECT_FALSE(m_view->isDropTargeted());
    // The drop returns before the file is entered: the copy runs off the main thread, and the
    // notice says so meanwhile.
    EXPECT_EQ(m_view->noticeText(), "Adding\u2026");
    EXPECT_TRUE(m_history->items().empty());
    waitUntil([this] { return !m_model->operationTitle(); });
    ASSERT_EQ(m_history->items().size(), 1u);
    EXPECT_EQ(m_model->statusMessage(), "Added to the Library");
    // The dropped file keeps its name in the Library.
    EXPECT_EQ(m_history->items().front().displayName, "drop");

    // A local file of another kind is taken as a drop and refused with the error pill.
    const fs::path notes = root() / "notes.txt";
    std::ofstream(notes) << "notes";
    QMimeData text;
    text.setUrls({QUrl::fromLocalFile(QString::fromStdString(notes.string()))});
    QDragEnterEvent textEnter(QPoint(300, 300), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_view.get(), &textEnter);
    EXPECT_TRUE(m_view->isDropTargeted());
    QDropEvent textDrop(QPointF(300, 300), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_view.get(), &textDrop);
    EXPECT_TRUE(textDrop.isAccepted());
    EXPECT_FALSE(m_view->isDropTargeted());
    waitUntil([this] { return m_model->errorMessage().has_value(); });
    EXPECT_EQ(m_model->errorMessage(), "Only pictures and videos can be added.");
    EXPECT_EQ(m_history->items().size(), 1u);
}


// Share of a picture's pixels that are light (luma above 200 of 255).
double lightShare(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    long light = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) light += qGray(row[x]) > 200 ? 1 : 0;
    }
    return double(light) / double(std::max<qsizetype>(image.width() * image.height(), 1));
}

// Every state of the window in each appearance: grid, hover bar, selection mode, rename, error
// pill, empty state and drop highlight. The dark window stays dark in each (a part painted
// with a light colour of its own shows up as a light share); with KC_SHOTS naming a folder the
// pictures are written there to be looked at.
TEST_F(CaptureLibraryViewTest, EveryStateFollowsTheAppearance) {
    const char* shots = std::getenv("KC_SHOTS");
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QString::fromStdString((root() / "drop.png").string()))});
    const auto shoot = [&](const char* appearance, const char* state) {
        QCoreApplication::processEvents();
        const QImage picture = m_view->grab().toImage();
        if (shots) picture.save(QString("%1/library-%2-%3.png").arg(shots, appearance, state));
        return picture;
    };
    for (const auto appearance : {ui::Appearance::light, ui::Appearance::dark}) {
        const bool dark = appearance == ui::Appearance::dark;
        const char* name = dark ? "dark" : "light";
        SCOPED_TRACE(name);
        // As the program switches: the tokens' appearance and the application's palette.
        ui::setAppAppearance(appearance);
        QApplication::setPalette(ui::applicationPalette(appearance));
        std::vector<std::pair<const char*, QImage>> pictures;
        show({});
        pictures.emplace_back("empty", shoot(name, "empty"));
        show(fourKinds());
        m_model->setSelection({});
        pictures.emplace_back("grid", shoot(name, "grid"));

        CaptureCard& card = *m_view->grid().cardFor("A");
        QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), QPointF(20, 20));
        QApplication::sendEvent(&card, &enter);
        EXPECT_TRUE(card.isHovered());
        pictures.emplace_back("hover", shoot(name, "hover"));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&card, &leave);

        m_view->setSelecting(true);
        m_model->setSelection({"A", "B"});
        pictures.emplace_back("selection", shoot(name, "selection"));
        m_view->setSelecting(false);
        m_model->setSelection({});

        m_model->setRenamingItem(card.item());
        m_model->setRenameText("Quarterly report");
        pictures.emplace_back("rename", shoot(name, "rename"));
        m_model->setRenamingItem(std::nullopt);

        m_model->setErrorMessage("Only pictures and videos can be added.");
        pictures.emplace_back("error", shoot(name, "error"));
        m_model->setErrorMessage(std::nullopt);

        QDragEnterEvent drag(QPoint(300, 300), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_view.get(), &drag);
        EXPECT_TRUE(m_view->isDropTargeted());
        pictures.emplace_back("drop", shoot(name, "drop"));
        QDragLeaveEvent dragLeave;
        QApplication::sendEvent(m_view.get(), &dragLeave);

        for (const auto& [state, picture] : pictures) {
            SCOPED_TRACE(state);
            if (dark) {
                EXPECT_LT(lightShare(picture), 0.02);
            } else {
                EXPECT_GT(lightShare(picture), 0.5);
            }
        }
    }
    ui::setAppAppearance(ui::Appearance::light);
    QApplication::setPalette(ui::applicationPalette(ui::Appearance::light));
}

// Settings › Look switched while the Library window is open: the window draws just as one
// opened in the new appearance (background, toolbar, search field, cards), and back again.
TEST_F(CaptureLibraryViewTest, AnOpenLibraryWindowFollowsASwitchOfAppearance) {
    using testing_support::differingShare;
    using testing_support::drawn;
    using Surface = ui::SurfaceWindowPresenter::Surface;
    const testing_support::AppearanceSwitchScope switchTo;
    show(fourKinds());
    m_model->setSelection({});
    platform::Defaults frames;
    const auto open = [&] {
        auto presenter = std::make_unique<ui::SurfaceWindowPresenter>(frames, [this](Surface) {
            return new CaptureLibraryView(*m_model, *m_actions, *m_thumbnails, m_windowState, LibraryLayout::window,
                                          40, CaptureLibraryView::Options{});
        });
        presenter->show(Surface::library);
        return presenter;
    };

    const auto library = open();
    QWidget& window = *library->window(Surface::library);
    const QImage light = drawn(window, "library-window-light");
    switchTo(ui::Appearance::dark);
    const QImage switched = drawn(window, "library-window-switched-dark");
    QImage dark;
    {
        const auto fresh = open();
        dark = drawn(*fresh->window(Surface::library), "library-window-dark");
    }
    EXPECT_GT(differingShare(light, dark), 0.5);
    EXPECT_LT(differingShare(switched, dark), 0.001);

    switchTo(ui::Appearance::light);
    EXPECT_LT(differingShare(drawn(window, "library-window-switched-light"), light), 0.001);
}

// The notch's sheet: a surface of one dark fill that forces the dark appearance.
class SheetSurface final : public QWidget {
public:
    static QColor fill() { return QColor(27, 27, 30); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), fill()); }
};

// The Library in the notch sits on a surface that is always dark: a view made before it is
// put there (as the notch makes its sheets) draws as one made in the dark appearance, search
// field and title included, while the program is light; and where it has nothing to show
// (the grid below its cards) the sheet shows through.
TEST_F(CaptureLibraryViewTest, TheLibraryTakesItsColoursFromTheSurfaceItSitsOn) {
    using testing_support::differingShare;
    using testing_support::drawn;
    const testing_support::AppearanceSwitchScope switchTo;
    show(fourKinds());
    m_model->setSelection({});
    const auto sheet = [&](QWidget& surface) {
        auto* view = new CaptureLibraryView(*m_model, *m_actions, *m_thumbnails, m_windowState, LibraryLayout::sheet,
                                            0, CaptureLibraryView::Options{});
        view->setParent(&surface);
        view->resize(900, 520);
        surface.resize(900, 520);
        surface.show();
        return view;
    };
    SheetSurface notch;
    ui::forceSurfaceAppearance(&notch, ui::Appearance::dark);
    CaptureLibraryView* onNotchView = sheet(notch);
    const QImage onNotch = drawn(notch, "library-sheet-on-notch");
    const QWidget& cards = *onNotchView->grid().widget();
    const QPoint besideTheCards = cards.mapTo(&notch, QPoint(cards.width() - 4, cards.height() - 4));
    EXPECT_EQ(onNotch.pixelColor(besideTheCards), SheetSurface::fill());

    switchTo(ui::Appearance::dark);
    SheetSurface plain;
    sheet(plain);
    const QImage dark = drawn(plain, "library-sheet-dark");
    EXPECT_LT(differingShare(onNotch, dark), 0.001);
}

}  // namespace
}  // namespace library
