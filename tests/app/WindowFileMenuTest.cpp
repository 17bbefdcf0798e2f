#include "app/WindowFileMenu.h"

#include <gtest/gtest.h>

#include <string>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "support/QtTestApplication.h"

namespace app {
namespace {

// The File menu comes first, before the window's own menus: the capture command titled as the
// coordinator's state is when the menu opens, a divider, then "Show Library".
TEST(WindowFileMenuTest, TheCaptureCommandFollowsTheStateAndShowLibraryOpensIt) {
    testing_support::ensureApplication();
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("Video"));
    std::string title = "Capture";
    int toggles = 0;
    int libraries = 0;
    QMenu* menu = addWindowFileMenu(window, {.captureTitle = [&] { return title; },
                                             .toggleCapture = [&] { ++toggles; },
                                             .showLibrary = [&] { ++libraries; }});
    const QList<QAction*> menus = window.menuBar()->actions();
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(menus[0]->menu(), menu);
    EXPECT_EQ(menus[0]->text(), "File");
    EXPECT_EQ(menus[1]->text(), "Video");

    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), "Capture");
    EXPECT_TRUE(items[0]->shortcut().isEmpty());
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[2]->text(), "Show Library");

    title = "Stop Recording";
    emit menu->aboutToShow();
    EXPECT_EQ(items[0]->text(), "Stop Recording");
    items[0]->trigger();
    items[2]->trigger();
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(libraries, 1);
}

}  // namespace
}  // namespace app
