#include "app/DockMenu.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <gtest/gtest.h>

#include "ui/RelativeDate.h"
#include "support/QtTestApplication.h"

namespace app {
namespace {

using library::ScreenshotHistoryItem;

const foundation::Date kNow = foundation::Date::fromSecondsSinceReferenceDate(800'000'000);

ScreenshotHistoryItem item(double secondsAgo, PreviewMediaKind kind = PreviewMediaKind::image,
                           std::optional<std::string> name = std::nullopt) {
    ScreenshotHistoryItem made;
    made.id = foundation::Uuid::make();
    made.createdAt = kNow.addingSeconds(-secondsAgo);
    made.updatedAt = made.createdAt;
    made.fileName = "Shot.png";
    made.kind = kind;
    made.displayName = std::move(name);
    return made;
}

// The menu's rows as text: "-" for a separator, "(off)" after a disabled entry, the key
// equivalent in brackets.
std::vector<std::string> rows(const QMenu& menu) {
    std::vector<std::string> out;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            out.push_back("-");
            continue;
        }
        std::string row = action->text().toStdString();
        if (!action->shortcut().isEmpty()) {
            row += " [" + action->shortcut().toString(QKeySequence::PortableText).toStdString() +
                   "]";
        }
        if (!action->isEnabled()) row += " (off)";
        out.push_back(row);
    }
    return out;
}

QMenu* recentMenu(const QMenu& menu) {
    for (const QAction* action : menu.actions()) {
        if (action->text() == "Recent") return action->menu();
    }
    return nullptr;
}

class DockMenuTest : public testing::Test {
protected:
    DockMenuTest() {
        // Relative dates are worded in the user's language; these tests read English.
        setenv("LC_ALL", "en_US.UTF-8", 1);
    }

    DockMenu::Services services() {
        return {
            .captureTitle = [this] { return m_title; },
            .toggleCapture = [this] { m_calls.push_back("toggle"); },
            .recordScreen = [this] { m_calls.push_back("record"); },
            .currentShortcut = [this] { return m_shortcut; },
            .recentItems = [this] { return m_items; },
            .thumbnail = {},
            .openRecent = [this](const ScreenshotHistoryItem& opened) {
                m_calls.push_back("open " + opened.id.toString());
            },
            .showLibrary = [this] { m_calls.push_back("library"); },
            .showSettings = [this] { m_calls.push_back("settings"); },
            .quit = [this] { m_calls.push_back("quit"); },
            .now = [] { return kNow; },
        };
    }

    QApplication& m_app = testing_support::ensureApplication();
    std::string m_title = "Capture";
    shortcuts::HotkeyShortcut m_shortcut = shortcuts::HotkeyShortcut::defaultShortcut();
    std::vector<ScreenshotHistoryItem> m_items;
    std::vector<std::string> m_calls;
};

TEST_F(DockMenuTest, IdleTrayMenuListsEveryEntryWithQuitLast) {
    const auto menu = DockMenu::makeMenu(true, services());
    EXPECT_EQ(rows(*menu),
              (std::vector<std::string>{"Capture [Alt+1]", "Record Screen", "-", "Recent",
                                        "All Captures", "-", "Settings\u2026 [Ctrl+,]", "-",
                                        "Quit Kestrel Capture [Ctrl+Q]"}));
}

TEST_F(DockMenuTest, MenuWithoutQuitEndsWithSettings) {
    const auto menu = DockMenu::makeMenu(false, services());
    const auto shown = rows(*menu);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "Settings\u2026 [Ctrl+,]");
    EXPECT_EQ(shown.size(), 7u);
}

TEST_F(DockMenuTest, RecordScreenIsOnlyOfferedWhileTheCoordinatorIsFree) {
    for (const std::string title :
         {"Capture", "Stop Recording", "Cancel Timer", "Finish Scrolling Capture"}) {
        SCOPED_TRACE(title);
        m_title = title;
        const auto menu = DockMenu::makeMenu(true, services());
        const auto actions = menu->actions();
        EXPECT_EQ(actions[0]->text().toStdString(), title);
        EXPECT_TRUE(actions[0]->isEnabled());
        EXPECT_EQ(actions[1]->isEnabled(), title == "Capture");
    }
}

TEST_F(DockMenuTest, EntriesRunTheirActions) {
    m_title = "Stop Recording";
    const auto menu = DockMenu::makeMenu(true, services());
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator() && !action->menu()) action->trigger();
    }
    // The disabled "Record Screen" does not run.
    EXPECT_EQ(m_calls, (std::vector<std::string>{"toggle", "library", "settings", "quit"}));
}

TEST_F(DockMenuTest, EmptyHistoryShowsOnlyADisabledPlaceholder) {
    const auto menu = DockMenu::makeMenu(true, services());
    QMenu* recent = recentMenu(*menu);
    ASSERT_TRUE(recent);
    EXPECT_EQ(rows(*recent), std::vector<std::string>{"No captures yet (off)"});
}

TEST_F(DockMenuTest, RecentListsAtMostFiveCapturesWithTheirTitles) {
    m_items = {
        item(5 * 60),                                          // unnamed screenshot
        item(30, PreviewMediaKind::image, "Meeting notes"),   // a screenshot's own name
        item(26 * 3600, PreviewMediaKind::video, "Demo"),      // a recording's name is not used
        item(2 * 3600, PreviewMediaKind::image, ""),           // an empty name counts as none
        item(0),
        item(10 * 24 * 3600),                                  // the sixth is left out
    };
    const auto menu = DockMenu::makeMenu(true, services());
    QMenu* recent = recentMenu(*menu);
    ASSERT_TRUE(recent);
    EXPECT_EQ(rows(*recent), (std::vector<std::string>{
                                 "Screenshot \u00B7 5 minutes ago", "Meeting notes",
                                 "Recording \u00B7 yesterday", "Screenshot \u00B7 2 hours ago",
                                 "Screenshot \u00B7 now"}));

    recent->actions()[2]->trigger();
    EXPECT_EQ(m_calls, std::vector<std::string>{"open " + m_items[2].id.toString()});
}

TEST_F(DockMenuTest, ARecentThumbnailBecomesTheEntrysImage) {
    m_items = {item(60)};
    auto withThumbnail = services();
    withThumbnail.thumbnail = [](const ScreenshotHistoryItem&) {
        // As the thumbnails come: 34 x 19 points of a wide picture, at two pixels a point.
        QImage image(68, 38, QImage::Format_ARGB32);
        image.fill(Qt::red);
        image.setDevicePixelRatio(2);
        return image;
    };
    const auto menu = DockMenu::makeMenu(true, withThumbnail);
    QMenu* recent = recentMenu(*menu);
    const QIcon icon = recent->actions()[0]->icon();
    ASSERT_FALSE(icon.isNull());
    // The menu draws it in its 34 x 22 box, 34 points wide, in a row no taller than the box.
    const QImage drawn = recent->grab().toImage();
    const QRect row = recent->actionGeometry(recent->actions()[0]);
    int redColumns = 0;
    for (int x = row.left(); x <= row.right(); ++x) {
        const QColor seen = drawn.pixelColor(int(x * drawn.devicePixelRatio()), int(row.center().y() * drawn.devicePixelRatio()));
        redColumns += seen.red() > 200 && seen.green() < 60;
    }
    EXPECT_NEAR(redColumns / drawn.devicePixelRatio(), 34, 1);
    EXPECT_LE(row.height(), 26);
}

TEST_F(DockMenuTest, KeyEquivalentOnlyForOneCharacterKeys) {
    using M = shortcuts::HotkeyShortcut::Modifiers;
    struct Case {
        const char* name;
        std::int64_t modifiers;
        std::int64_t keyCode;
        const char* expected;
    };
    const Case cases[] = {
        {"option 1 (the default)", M::option, 18, "Alt+1"},
        {"every modifier on A", M::command | M::option | M::control | M::shift, 0,
         "Meta+Ctrl+Alt+Shift+A"},
        {"Space has a word for a name", M::option, 49, ""},
        {"F5", M::option, 96, ""},
        {"an arrow is a glyph, not a key character", M::option, 123, ""},
        {"Return is a glyph too", M::option, 36, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QAction action("Capture");
        action.setShortcut(QKeySequence("Ctrl+Z"));  // replaced or cleared
        DockMenu::applyShortcut(shortcuts::HotkeyShortcut{.modifiers = {c.modifiers}, .keyCode = c.keyCode},
                                action);
        EXPECT_EQ(action.shortcut().toString(QKeySequence::PortableText).toStdString(),
                  c.expected);
    }
}

TEST(RelativeDateTest, NamesTheLargestWholeUnit) {
    struct Case {
        double offset;  // seconds from now
        const char* expected;
    };
    const Case cases[] = {
        {0, "now"},
        {-0.6, "now"},  // counts are truncated toward zero
        {-59, "59 seconds ago"},
        {-5 * 60 - 20, "5 minutes ago"},
        {-2 * 3600, "2 hours ago"},
        {-26 * 3600, "yesterday"},
        {-3 * 86400, "3 days ago"},
        {-8 * 86400, "last week"},
        {-40 * 86400, "last month"},
        {-800 * 86400, "2 years ago"},
        {2 * 3600, "in 2 hours"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(ui::relativeDateText(kNow.addingSeconds(c.offset), kNow, "en_US"), c.expected);
    }
}

}  // namespace
}  // namespace app
