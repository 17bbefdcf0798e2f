#include "preview/view/PreviewPanelPresenter.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <QWindow>
#include <sys/wait.h>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/ScreenLookup.h"
#include "library/ScreenshotExport.h"
#include "capture/view/QtOwnWindowHider.h"
#include "capture/TextRecognition.h"
#include "foundation/Clock.h"
#include "library/ScreenshotHistoryStore.h"
#include "platform/Defaults.h"
#include "platform/QtScheduler.h"
#include "platform/WindowShape.h"
#include "platform/fake/FakeInputMonitor.h"
#include "platform/fake/FakeMainThreadPoster.h"
#include "platform/fake/FakeMovieReader.h"
#include "platform/fake/FakeScreenProvider.h"
#include "platform/fake/FakeTextRecognizer.h"
#include "platform/linux/FfmpegMovieReader.h"
#include "platform/linux/QtImageCodec.h"
#include "platform/linux/QtPasteboard.h"
#include "platform/linux/QtWorkspace.h"
#include "preview/CloudUploadLink.h"
#include "preview/PosterFrameLoader.h"
#include "preview/view/PreviewCardControls.h"
#include "preview/view/PreviewCardView.h"
#include "preview/PreviewCards.h"
#include "preview/view/PreviewPanel.h"
#include "preview/view/PreviewWindowCaptureExclusion.h"
#include "preview/view/PreviewWindowPlacement.h"
#include "preview/view/PreviewWindowView.h"
#include "preview/view/QuickLookPreviewPresenter.h"
#include "support/PopupWatch.h"
#include "support/QtTestApplication.h"
#include "support/X11Settle.h"
#include "support/TempStorage.h"

// Xlib last: its macros (Bool, Status, KeyPress) would break Qt's headers.
// clang-format off
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include "support/WindowBelow.h"
#undef KeyPress
// clang-format on

namespace preview {
namespace {

namespace fs = std::filesystem;

bool processUntil(const std::function<bool()>& done, int milliseconds = 5000) {
    return testing_support::processEventsUntil(done, std::chrono::milliseconds(milliseconds));
}

// The desktop under the panel.
constexpr QRgb kBelowColour = qRgb(0x33, 0x66, 0xAA);
using testing_support::WindowBelow;

QImage screenPixels() {
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
        QImage::Format_RGB32);
}

// Keeps a picture of the screen when KC_PREVIEW_SHOT_DIR names a folder (for looking at).
void keepScreenshot(const char* name, QWidget* content = nullptr) {
    const char* folder = std::getenv("KC_PREVIEW_SHOT_DIR");
    if (!folder) return;
    screenPixels().save(QString::fromUtf8(folder) + "/" + name);
    if (!content) return;
    // The same corner as a compositor would blend it, over a light grey desktop.
    const QRect corner(content->width() - 420, content->height() - 300, 420, 300);
    QImage blended(corner.size(), QImage::Format_RGB32);
    blended.fill(QColor(0xD8, 0xD8, 0xDC));
    QPainter painter(&blended);
    content->render(&painter, QPoint(), QRegion(corner), QWidget::DrawChildren);
    painter.end();
    blended.save(QString::fromUtf8(folder) + "/blended-" + name);
}

// Counts the times a window leaves the screen.
struct HideCounter final : QObject {
    int hides = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide) ++hides;
        return false;
    }
};

// One still grab near the preview panel and whether it meets what the panel shows.
struct GrabNearTheCard {
    const char* name;
    QRect grabbed;
    bool meetsCard;
};

// Still captures the way the program makes them: the panel leaves the screen only for a grab
// that meets its cards (scrolling captures grab several times a second, and the cards must
// not flicker), and then the grabbed pixels are the desktop's alone.
void expectOnlyGrabsMeetingTheCardHideThePanel(PreviewPanel& panel,
                                               const PreviewWindowCaptureExclusion& exclusion,
                                               const std::vector<GrabNearTheCard>& grabs,
                                               bool checkPixels) {
    capture::QtOwnWindowHider hider(
        [&](const QWidget& window) { return exclusion.keepsShownForScreenshot(window); });
    HideCounter counter;
    panel.installEventFilter(&counter);
    for (const GrabNearTheCard& grab : grabs) {
        SCOPED_TRACE(grab.name);
        counter.hides = 0;
        hider.hide(QRectF(grab.grabbed));
        const QImage pixels = checkPixels ? screenPixels() : QImage();
        EXPECT_EQ(panel.isVisible(), !grab.meetsCard);
        EXPECT_EQ(counter.hides, grab.meetsCard ? 1 : 0);
        hider.show();
        EXPECT_TRUE(panel.isVisible());
        if (grab.meetsCard && checkPixels) {
            const PreviewCardView& card = *panel.windowView()->cardViews().back();
            const QRect onScreen(card.mapToGlobal(card.cardRect().topLeft().toPoint()),
                                 QSize(260, 164));
            const QRect covered = onScreen.intersected(grab.grabbed);
            EXPECT_EQ(pixels.pixel(covered.center()), kBelowColour)
                << "the card is in the grabbed pixels";
            // Back on the screen, drawn, before the next grab.
            EXPECT_TRUE(processUntil([&] {
                return screenPixels().pixel(covered.center()) != kBelowColour;
            }));
        }
    }
    panel.removeEventFilter(&counter);
}

// A window of ours that takes dropped files.
class DropTarget final : public QWidget {
public:
    DropTarget() : QWidget(nullptr, Qt::FramelessWindowHint) { setAcceptDrops(true); }
    QList<QUrl> dropped;
    QStringList formats;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override {
        if (event->mimeData()->hasUrls()) event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent* event) override {
        formats = event->mimeData()->formats();
        dropped = event->mimeData()->urls();
        event->acceptProposedAction();
    }
};

class PreviewPanelViewTest : public testing_support::TempStorage {
protected:
    static void SetUpTestSuite() { testing_support::ensureApplication(); }

    void SetUp() override {
        TempStorage::SetUp();
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString((root() / "data").string()));
        exportFolder = root() / "Export";
        defaults.setString("exportDirectoryPath", exportFolder.string());
        const QRect geometry = QGuiApplication::primaryScreen()->geometry();
        screens.setScreens({{.displayID = 7,
                             .name = "screen",
                             .frame = QRectF(geometry),
                             .visibleFrame = QRectF(geometry)}});
        screens.setPointerLocation(QPointF(geometry.center()));
        cards.setQuickLook(&quickLook);
        cards.setPanel(&presenter);
        below.moveTo({10, 10});  // off the cards
        below.receivedPress();
    }

    void TearDown() override {
        presenter.hide();
        QApplication::processEvents();
        TempStorage::TearDown();
    }

    // A picture imported into the history, as a capture leaves it.
    fs::path capture(QColor colour, QSize size = {800, 500}) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(colour);
        {
            // Something to recognise: a light window with a title line in the top-left part.
            QPainter painter(&picture);
            painter.fillRect(QRect(40, 40, 260, 160), QColor(0xF4, 0xF4, 0xF6));
            painter.fillRect(QRect(56, 60, 150, 14), QColor(0x30, 0x30, 0x38));
        }
        const fs::path source = root() / "tmp" / "shot.png";
        fs::create_directories(source.parent_path());
        picture.save(QString::fromStdString(source.string()));
        auto imported = history.addScreenshot(source);
        EXPECT_TRUE(imported.has_value());
        return imported.value_or(fs::path());
    }

    // A capture's card, shown the way the program does after a screenshot.
    void showCard(QColor colour) {
        ASSERT_TRUE(cards.afterCapture().handleCapturedScreenshot(capture(colour)));
        presenter.show(std::nullopt);
        settle();
    }

    void settle() {
        ASSERT_TRUE(processUntil([this] {
            PreviewPanel* panel = presenter.panel();
            return panel && panel->windowHandle() && panel->windowHandle()->isExposed() &&
                   !panel->windowView()->isAnimating() &&
                   cards.stack().interactiveRects() == panel->windowView()->reportedRects();
        }));
        // The shape, the input region and the drawn cards reach the server.
        ASSERT_TRUE(testing_support::serverHasQtRequests()) << "the X server never caught up";
    }

    PreviewWindowView& view() { return *presenter.panel()->windowView(); }

    PreviewCardView& frontCard() {
        const auto front = cards.stack().frontItem();
        EXPECT_TRUE(front.has_value());
        return *view().cardView(front->id);
    }

    // Puts the pointer on the front card so its controls show.
    void hoverFrontCard() {
        below.moveTo({10, 10});
        ASSERT_TRUE(testing_support::qtHasEventsFrom(below.display())) << "Qt never got the move";
        PreviewCardView& card = frontCard();
        below.moveTo(card.mapToGlobal(card.cardRect().center().toPoint()));
        ASSERT_TRUE(processUntil([&card] { return card.controlsShown(); }));
        ASSERT_TRUE(processUntil([this] { return !view().isAnimating(); }))
            << "the controls never finished fading in";
    }

    void clickButton(const char* name) {
        QWidget* button = frontCard().controls()->findChild<QWidget*>(name);
        ASSERT_NE(button, nullptr) << name;
        below.click(button->mapToGlobal(button->rect().center()));
    }

    // Opens the front card's "More" menu and chooses an entry.
    void chooseFromMenu(const QString& title) {
        QString seen;
        testing_support::PopupWatch choose([&](QWidget& popup) {
            auto* menu = qobject_cast<QMenu*>(&popup);
            if (!menu) return;
            for (QAction* action : menu->actions()) {
                if (!action->isSeparator()) seen += action->text() + "|";
            }
            for (QAction* action : menu->actions()) {
                if (action->text() == title) {
                    action->trigger();
                    break;
                }
            }
            menu->close();
        });
        clickButton("more");
        ASSERT_TRUE(processUntil([&choose] { return choose.acted(); })) << "the menu never opened";
        EXPECT_EQ(seen, "Copy|Copy Text|Move to Trash|");
    }

    std::vector<fs::path> exported() const {
        std::vector<fs::path> files;
        if (fs::exists(exportFolder)) {
            for (const auto& entry : fs::directory_iterator(exportFolder))
                files.push_back(entry.path().filename());
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    WindowBelow below{1440, kBelowColour};  // made before the panel, so the panel stacks above it
    fs::path exportFolder;
    foundation::SystemClock clock;
    platform::QtScheduler scheduler;
    platform::Defaults defaults;
    platform::QtImageCodec codec;
    platform::QtPasteboard pasteboard;
    platform::QtWorkspace workspace;
    platform::FakeMovieReader movies;
    library::ScreenshotHistoryStore history{movies};
    platform::FakeTextRecognizer recognizer;
    capture::TextRecognition textRecognition{recognizer};
    NoCloudUpload uploader;
    platform::FakeMainThreadPoster poster;
    library::ScreenshotExport exporter{defaults, codec, pasteboard, &history};
    std::vector<notch::NotchNotice> notices;
    PreviewCards cards{
        scheduler,
        {.defaults = defaults,
         .exporter = exporter,
         .pasteboard = pasteboard,
         .workspace = workspace,
         .history = history,
         .textRecognition = textRecognition,
         .uploader = uploader,
         .poster = poster,
         .showNotice = [this](notch::NotchNotice notice) { notices.push_back(notice); },
         .dismissNotice = [](std::optional<foundation::Uuid>) {}}};
    platform::FakeScreenProvider screens;
    platform::ScreenLookup lookup{screens};
    std::unique_ptr<platform::WindowShape> windowShape = platform::makeWindowShape();
    PreviewWindowPlacement placement{lookup, scheduler, windowShape.get()};
    PreviewWindowCaptureExclusion exclusion{defaults, scheduler};
    QuickLookPreviewPresenter quickLook{
        cards.stack(), {.movies = movies, .clock = clock, .scheduler = scheduler}, &lookup};
    platform::FakeInputMonitor keys;
    PreviewPanelPresenter presenter{{.cards = cards,
                                     .placement = placement,
                                     .captureExclusion = exclusion,
                                     .windowShape = *windowShape,
                                     .screens = lookup,
                                     .clock = clock,
                                     .scheduler = scheduler,
                                     .quickLook = &quickLook,
                                     .keyMonitor = &keys}};
};

TEST_F(PreviewPanelViewTest,
       aCaptureShowsItsCardInTheBottomRightCornerAndClicksBesideItPassThrough) {
    showCard(QColor(0xE0, 0x40, 0x30));
    // A wider picture than the card: it sits on a blurred copy of itself.
    keepScreenshot("preview-card.png", &view());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    PreviewCardView& card = frontCard();
    const QRect onScreen(card.mapToGlobal(card.cardRect().topLeft().toPoint()), QSize(260, 164));
    EXPECT_EQ(onScreen,
              QRect(screen.right() + 1 - 24 - 260, screen.bottom() + 1 - 24 - 164, 260, 164));
    EXPECT_TRUE(exclusion.isRegistered(presenter.panel()));
    EXPECT_EQ(QApplication::activeWindow(), nullptr);  // shown without taking the keyboard

    // The card is drawn; beside it the window below shows through.
    const QImage pixels = screenPixels();
    EXPECT_NE(pixels.pixel(onScreen.center()), kBelowColour);
    EXPECT_EQ(pixels.pixel(onScreen.left() - 12, onScreen.center().y()), kBelowColour);
    EXPECT_EQ(pixels.pixel(onScreen.center().x(), onScreen.top() - 12), kBelowColour);

    below.click({onScreen.left() - 12, onScreen.center().y()});
    EXPECT_TRUE(processUntil([this] { return below.receivedPress(); }));
    // On the card the card takes the click.
    // The click is done once it returns (it waits for the server), so a press that went
    // through to the window below is already in its queue.
    below.click({onScreen.left() + 2, onScreen.center().y()});
    ASSERT_TRUE(testing_support::qtHasEventsFrom(below.display())) << "Qt never got the click";
    EXPECT_FALSE(below.receivedPress());
    // Up to 3 points around the reported area take the mouse too (where the window system
    // lets the shape reach: without a compositor the window is cut to the cards' outline).
    PassthroughPreviewHostingView& hosting = *presenter.panel()->hostingView();
    const QRectF reported = cards.stack().interactiveRects().front();
    EXPECT_TRUE(hosting.hitTest(reported.topLeft() - QPointF(3, 3)));
    EXPECT_FALSE(hosting.hitTest(reported.topLeft() - QPointF(3.5, 0)));
    EXPECT_EQ(hosting.inputRegion(),
              (std::vector<QRect>{reported.toAlignedRect().adjusted(-3, -3, 3, 3)}));
}

// The screen grows (a monitor set to a larger mode, a window manager's panel gone) while a card
// is up: the panel follows the screen's usable area, and the card sits in its new corner.
TEST_F(PreviewPanelViewTest, aCardFollowsItsScreenWhenTheScreenChanges) {
    const QRect full = QGuiApplication::primaryScreen()->geometry();
    const QRect small(full.topLeft(), QSize(1280, 720));
    screens.setScreens({{.displayID = 7, .name = "screen", .frame = QRectF(small), .visibleFrame = QRectF(small)}});
    showCard(QColor(0x30, 0x80, 0xC0));
    const auto cardOnScreen = [this] {
        PreviewCardView& card = frontCard();
        return QRect(card.mapToGlobal(card.cardRect().topLeft().toPoint()), QSize(260, 164));
    };
    const auto inCornerOf = [](const QRect& area) {
        return QRect(area.right() + 1 - 24 - 260, area.bottom() + 1 - 24 - 164, 260, 164);
    };
    ASSERT_EQ(cardOnScreen(), inCornerOf(small));

    screens.setScreens({{.displayID = 7, .name = "screen", .frame = QRectF(full), .visibleFrame = QRectF(full)}});
    EXPECT_TRUE(processUntil([&] { return cardOnScreen() == inCornerOf(full); }))
        << "the card stayed at " << cardOnScreen().x() << ", " << cardOnScreen().y();
    EXPECT_EQ(presenter.panel()->geometry(), full);
}

TEST_F(PreviewPanelViewTest, aStillCaptureTakesThePanelAwayOnlyForAGrabThatMeetsTheCard) {
    showCard(QColor(0xE0, 0x40, 0x30));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    PreviewCardView& card = frontCard();
    const QRect onScreen(card.mapToGlobal(card.cardRect().topLeft().toPoint()), QSize(260, 164));
    ASSERT_NE(screenPixels().pixel(onScreen.center()), kBelowColour);

    // Without a compositor the panel is shaped to the card's outline: the room for the shadow
    // beside it shows nothing either.
    expectOnlyGrabsMeetingTheCardHideThePanel(
        *presenter.panel(), exclusion,
        {{"far from the card", QRect(100, 100, 600, 400), false},
         {"in the panel, left of the card", QRect(onScreen.left() - 400, onScreen.top(), 300, 164),
          false},
         {"just beside the card's edge", QRect(onScreen.left() - 16, onScreen.top() + 20, 12, 60),
          false},
         {"over the card's top-left corner",
          QRect(onScreen.left() - 50, onScreen.top() - 50, 90, 90), true},
         {"the whole screen", screen, true}},
        true);
}

TEST_F(PreviewPanelViewTest, underACompositorTheCardCastsItsShadowAndTakesClicksJustBesideIt) {
    QProcess compositor;
    compositor.start(QStringLiteral("xcompmgr"), {});
    ASSERT_TRUE(compositor.waitForStarted()) << "xcompmgr is missing (scripts/install-deps.sh)";
    ASSERT_TRUE(processUntil([this] { return windowShape->hasCompositor(); }));

    showCard(QColor(0xE8, 0xE8, 0xEC));
    ASSERT_TRUE(presenter.panel()->isTranslucent());
    keepScreenshot("preview-card-composited.png");
    PreviewCardView& card = frontCard();
    const QRect onScreen(card.mapToGlobal(card.cardRect().topLeft().toPoint()), QSize(260, 164));
    // The shadow falls mostly below the card; further off the desktop shows as it is. The
    // compositor paints the screen in its own time, so look until it has.
    const QPoint belowCard(onScreen.center().x(), onScreen.bottom() + 10);
    const auto shadowShows = [&] {
        return screenPixels().pixelColor(belowCard).lightness() <
               QColor(kBelowColour).lightness() - 8;
    };
    EXPECT_TRUE(processUntil(shadowShows)) << "no shadow below the card within 5 s";
    const QImage pixels = screenPixels();
    EXPECT_EQ(pixels.pixel(onScreen.left() - 90, onScreen.center().y()), kBelowColour);

    // Up to 3 points beside the card the card takes the click; further off the desktop does.
    below.click({onScreen.left() - 2, onScreen.center().y()});
    ASSERT_TRUE(testing_support::qtHasEventsFrom(below.display())) << "Qt never got the click";
    EXPECT_FALSE(below.receivedPress());
    below.click({onScreen.left() - 12, onScreen.center().y()});
    EXPECT_TRUE(processUntil([this] { return below.receivedPress(); }));

    // Unshaped now, the panel shows the card with its shadow; a grab elsewhere in the panel
    // leaves it on the screen.
    const int shadowRoom = PreviewCardView::kMargin;
    expectOnlyGrabsMeetingTheCardHideThePanel(
        *presenter.panel(), exclusion,
        {{"in the panel, left of the card",
          QRect(onScreen.left() - 400, onScreen.top(), 300, 164), false},
         {"on the shadow below the card",
          QRect(onScreen.left(), onScreen.bottom() + 1, 100, shadowRoom - 10), true},
         {"over the card", onScreen.adjusted(40, 40, -40, -40), true}},
        false);

    presenter.hide();
    compositor.terminate();
    compositor.waitForFinished();
    ASSERT_TRUE(processUntil([this] { return !windowShape->hasCompositor(); }));
}

// A card offers assistive technology an "Edit" action, which opens it as a double-click does.
TEST_F(PreviewPanelViewTest, aCardsEditActionOpensItAsADoubleClickDoes) {
    std::vector<fs::path> annotated;
    presenter.onAnnotate = [&annotated](const fs::path& picture) { annotated.push_back(picture); };
    showCard(QColor(0x30, 0x80, 0xE0));
    QAccessibleInterface* card = QAccessible::queryAccessibleInterface(&frontCard());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->text(QAccessible::Name), "Screenshot");
    QAccessibleActionInterface* actions = card->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(actions->actionNames(), QStringList{QStringLiteral("Edit")});
    actions->doAction(QStringLiteral("Edit"));
    EXPECT_EQ(annotated, std::vector<fs::path>{cards.stack().frontItem()->url});
}

TEST_F(PreviewPanelViewTest, saveWritesIntoTheExportFolderUnderAFreeName) {
    showCard(QColor(0x20, 0xA0, 0x60));
    const fs::path file = cards.stack().frontItem()->url;
    hoverFrontCard();
    clickButton("save");
    ASSERT_TRUE(processUntil([this] { return exported().size() == 1; }));
    // A saved card leaves; the panel goes with the last card.
    ASSERT_TRUE(processUntil([this] { return presenter.panel() == nullptr; }));

    ASSERT_TRUE(cards.afterCapture().handleCapturedScreenshot(file));
    presenter.show(std::nullopt);
    settle();
    hoverFrontCard();
    clickButton("save");
    ASSERT_TRUE(processUntil([this] { return exported().size() == 2; }));
    const std::string name = exported().back().stem().string();  // " 1" sorts first
    EXPECT_EQ(exported(), (std::vector<fs::path>{name + " 1.png", name + ".png"}));
    EXPECT_EQ(notices.back().title, "Saved");
}

// The panel never becomes the active window, where Qt shows tooltips by default: a card's
// buttons say what they do all the same.
TEST_F(PreviewPanelViewTest, aCardsButtonsShowTheirTooltipsThoughThePanelIsNeverActive) {
    showCard(QColor(0x30, 0x70, 0xD0));
    hoverFrontCard();
    ASSERT_FALSE(presenter.panel()->isActiveWindow());
    QWidget* save = frontCard().controls()->findChild<QWidget*>("save");
    ASSERT_NE(save, nullptr);
    below.moveTo(save->mapToGlobal(save->rect().center()));
    EXPECT_TRUE(processUntil([] { return QToolTip::isVisible() && QToolTip::text() == "Save to your folder"; }))
        << "no tooltip over Save";
}

TEST_F(PreviewPanelViewTest, copyPutsThePictureOnTheClipboard) {
    showCard(QColor(0x80, 0x30, 0xC0));
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    ASSERT_TRUE(processUntil([] { return QGuiApplication::clipboard()->text() == "before"; }));
    hoverFrontCard();
    keepScreenshot("preview-card-hover.png", &view());
    chooseFromMenu("Copy");
    ASSERT_TRUE(processUntil([] { return !QGuiApplication::clipboard()->image().isNull(); }));
    const QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), QSize(800, 500));
    EXPECT_EQ(copied.pixelColor(400, 250), QColor(0x80, 0x30, 0xC0));
    EXPECT_TRUE(cards.stack().frontItem().has_value());  // a copy never dismisses
}

TEST_F(PreviewPanelViewTest, moveToTrashPutsTheFileIntoTheTrash) {
    showCard(QColor(0x10, 0x10, 0x10));
    const fs::path file = cards.stack().frontItem()->url;
    hoverFrontCard();
    chooseFromMenu("Move to Trash");
    ASSERT_TRUE(processUntil([&file] { return !fs::exists(file); }));
    EXPECT_TRUE(fs::exists(root() / "data" / "Trash" / "files" / file.filename()));
    ASSERT_TRUE(processUntil([this] { return presenter.panel() == nullptr; }));
    EXPECT_TRUE(history.items().empty());
}

// A card can leave while its menu is open (its recording deleted from the Library or the
// Studio): its view goes inside the menu's own loop, with the More button's click under way.
TEST_F(PreviewPanelViewTest, aCardThatGoesWhileItsMenuIsOpenLeavesTheRestWorking) {
    showCard(QColor(0x20, 0x90, 0x90));
    const foundation::Uuid id = cards.stack().frontItem()->id;
    hoverFrontCard();
    QPointer<PreviewCardView> card(&frontCard());
    bool goneWhileOpen = false;
    QObject::connect(card, &QObject::destroyed,
                     [&] { goneWhileOpen = QApplication::activePopupWidget() != nullptr; });
    QPointer<QWidget> menu;
    QTimer closeOnceGone;
    QObject::connect(&closeOnceGone, &QTimer::timeout, [&] {
        if (!card && menu) menu->close();
    });
    testing_support::PopupWatch whileOpen([&](QWidget& popup) {
        menu = &popup;
        cards.stack().dismiss(id);  // no loop of its own: the card fades out on the frame ticks
        closeOnceGone.start(10);
    });
    // Only so a card that never goes can't hang the test.
    QTimer::singleShot(10'000, &closeOnceGone, [&] {
        if (menu) menu->close();
    });
    clickButton("more");
    ASSERT_TRUE(processUntil([&] { return whileOpen.acted() && !menu; }))
        << "the menu never opened or closed";
    EXPECT_TRUE(goneWhileOpen);
    EXPECT_TRUE(cards.stack().heldItemIDs().empty());

    // The next capture's card shows and its menu opens.
    showCard(QColor(0x90, 0x20, 0x90));
    hoverFrontCard();
    chooseFromMenu("Copy");
    EXPECT_TRUE(cards.stack().frontItem().has_value());
}

TEST_F(PreviewPanelViewTest, threeCardsStackBehindTheFrontCard) {
    for (QColor colour :
         {QColor(0xC0, 0x30, 0x30), QColor(0x30, 0xA0, 0x40), QColor(0x30, 0x60, 0xD0)}) {
        ASSERT_TRUE(cards.afterCapture().handleCapturedScreenshot(capture(colour)));
    }
    presenter.show(std::nullopt);
    settle();
    keepScreenshot("preview-stack.png", &view());

    const std::vector<PreviewCardView*> drawn = view().cardViews();  // back to front
    ASSERT_EQ(drawn.size(), 3u);
    const QPoint frontOrigin = drawn[2]->pos();
    const std::vector<double> scales{0.90, 0.95, 1.0};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const double depth = 2.0 - static_cast<double>(i);
        const QRectF outline = drawn[i]->visualOutline().boundingRect();
        EXPECT_NEAR(outline.width(), 260 * scales[i], 0.5);
        // Scaled about the top centre, and 9 points higher per card behind.
        EXPECT_NEAR(drawn[i]->pos().y() + outline.top(),
                    frontOrigin.y() + PreviewCardView::kMargin - 9 * depth, 0.5);
        EXPECT_EQ(drawn[i]->isFront(), i == 2);
    }
    EXPECT_EQ(cards.stack().interactiveRects(), view().reportedRects());
    ASSERT_EQ(view().reportedRects().size(), 1u);

    // Escape in the panel dismisses the front card; the one behind comes forward.
    const foundation::Uuid front = cards.stack().frontItem()->id;
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(presenter.panel(), &escape);
    EXPECT_TRUE(cards.stack().dismissingItemIDs().contains(front));
    ASSERT_TRUE(processUntil([this] { return cards.stack().items().size() == 2; }));
}

TEST_F(PreviewPanelViewTest, draggingTheCardOffersItsFileAndHidesTheCardMeanwhile) {
    showCard(QColor(0x40, 0x90, 0x90));
    const ScreenshotPreviewItem item = *cards.stack().frontItem();
    DropTarget target;
    target.setGeometry(300, 300, 400, 300);
    target.show();
    ASSERT_TRUE(processUntil(
        [&target] { return target.windowHandle() && target.windowHandle()->isExposed(); }));

    PreviewCardView& card = frontCard();
    const QPoint start = card.mapToGlobal(card.cardRect().center().toPoint());
    const QPoint end = target.geometry().center();
    bool hiddenWhileDragged = false;
    // The drag runs its own event loop; once it began, the rest of the gesture comes from
    // timers inside that loop.
    QObject::connect(&cards.stack(), &ScreenshotPreviewStack::draggingItemIDChanged, &target, [&] {
        if (cards.stack().draggingItemID() != item.id) return;
        for (int step = 1; step <= 8; ++step) {
            QTimer::singleShot(60 * step, &target, [&, step] {
                below.moveTo(start + (end - start) * step / 8);
                if (step == 4) hiddenWhileDragged = cards.stack().draggingItemID() == item.id;
            });
        }
        QTimer::singleShot(700, &target, [&] { below.press(false); });
    });
    below.moveTo(start);
    below.press(true);
    below.moveTo(start - QPoint(30, 0));  // past the drag distance
    ASSERT_TRUE(processUntil([&target] { return !target.dropped.isEmpty(); }));
    EXPECT_EQ(target.dropped,
              QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(item.url.string()))});
    EXPECT_TRUE(target.formats.contains("text/uri-list"));
    EXPECT_TRUE(hiddenWhileDragged);
    // Back when the drag ends.
    ASSERT_TRUE(processUntil([this] { return !cards.stack().draggingItemID().has_value(); }));
    EXPECT_TRUE(cards.stack().item(item.id) != nullptr);
}

TEST_F(PreviewPanelViewTest, escapeInAnotherApplicationDismissesTheHoveredStackOnly) {
    showCard(QColor(0x60, 0x60, 0x60));
    EXPECT_TRUE(keys.isWatching());
    const foundation::Uuid front = cards.stack().frontItem()->id;
    EXPECT_TRUE(keys.press(53));  // no card under the pointer: nothing happens
    EXPECT_TRUE(cards.stack().dismissingItemIDs().empty());

    hoverFrontCard();
    keys.press(53);
    EXPECT_TRUE(cards.stack().dismissingItemIDs().contains(front));
    ASSERT_TRUE(processUntil([this] { return presenter.panel() == nullptr; }));
    EXPECT_FALSE(keys.isWatching());  // the panel went with its last card
}

TEST_F(PreviewPanelViewTest, spaceShowsQuickLookAndTheStackFoldsAwayMeanwhile) {
    showCard(QColor(0xF0, 0xC0, 0x20));
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QApplication::sendEvent(presenter.panel(), &space);
    ASSERT_TRUE(processUntil([this] { return quickLook.isPanelVisible(); }));
    EXPECT_EQ(quickLook.previewURL(), cards.stack().frontItem()->url);
    EXPECT_TRUE(cards.stack().isCollapsed());
    EXPECT_TRUE(cards.stack().interactiveRects().empty() ||
                processUntil([this] { return cards.stack().interactiveRects().empty(); }));
    // While Quick Look shows, the stack's keys are not taken.
    EXPECT_FALSE(view().handleKey(Qt::Key_Escape, Qt::NoModifier, true));
    // The folded stack has slid away: a click where the card was reaches the window below.
    ASSERT_TRUE(processUntil([this] { return !view().isAnimating(); }));
    EXPECT_TRUE(view().paintedRegion().isEmpty());
    ASSERT_TRUE(testing_support::serverHasQtRequests()) << "the X server never caught up";
    below.receivedPress();
    const QPoint cardCentre =
        presenter.panel()->mapToGlobal(view().frontCardRect().center().toPoint());
    below.click(cardCentre);
    EXPECT_TRUE(processUntil([this] { return below.receivedPress(); }));
    // Nothing of the panel shows, so its clear window is off the screen too: no window of the
    // program stays mapped over the work area while an editor or Quick Look is in front.
    EXPECT_TRUE(processUntil([this] { return !presenter.panel()->isVisible(); }));

    quickLook.close();
    EXPECT_FALSE(quickLook.isPanelVisible());
    EXPECT_FALSE(cards.stack().isCollapsed());
    EXPECT_TRUE(processUntil([this] { return presenter.panel()->isVisible() && !view().paintedRegion().isEmpty(); }))
        << "the card never came back when the stack unfolded";
}

// A finished recording's card shows the placeholder, then the movie's first picture read by
// FFmpeg, as the program wires it.
TEST_F(PreviewPanelViewTest, aRecordingsCardShowsItsFirstPictureOnceRead) {
    const fs::path movie = root() / "screen.mov";
    const std::string command =
        "ffmpeg -nostdin -y -v error -filter_complex \"color=0xD03020:s=640x720:d=1:r=10[l];"
        "color=0x2040D0:s=640x720:d=1:r=10[r];[l][r]hstack\" -c:v libx264 '" + movie.string() + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    platform::FfmpegMovieReader reader;
    PosterFrameLoader posters(reader);
    cards.services().loadPosterFrame = [&posters](const fs::path& file, int maxPixelSize,
                                                  std::function<void(QImage)> done) {
        posters.load(file, maxPixelSize, std::move(done));
    };

    ASSERT_TRUE(cards.afterCapture().handleFinishedRecording(movie));
    EXPECT_EQ(cards.stack().frontItem()->previewImage.size(), QSize(520, 390));  // the placeholder
    presenter.show(std::nullopt);
    ASSERT_TRUE(processUntil(
        [this] { return cards.stack().frontItem()->previewImage.size() == QSize(640, 360); }));
    settle();
    const QImage poster = cards.stack().frontItem()->previewImage;
    const auto near = [](QColor a, QColor b) {
        const int distance = std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                             std::abs(a.blue() - b.blue());
        return distance < 40;
    };
    EXPECT_TRUE(near(poster.pixelColor(100, 180), QColor(0xD0, 0x30, 0x20)));
    EXPECT_TRUE(near(poster.pixelColor(540, 180), QColor(0x20, 0x40, 0xD0)));
    keepScreenshot("preview-movie-card.png", &view());
    cards.services().loadPosterFrame = nullptr;
}

}  // namespace
}  // namespace preview
