#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QAction>
#include <QImage>

#include "shortcuts/HotkeyShortcut.h"
#include "foundation/Date.h"
#include "library/ScreenshotHistoryItem.h"

class QMenu;

namespace app {

// A menu entry that runs a closure when chosen. With a symbol name it shows that symbol; a
// name without a drawing leaves the entry without an image.
class ActionMenuItem : public QAction {
    Q_OBJECT

public:
    ActionMenuItem(const QString& title, std::optional<std::string_view> symbolName,
                   std::function<void()> handler, QObject* parent = nullptr);

private:
    std::function<void()> m_handler;
};

// The program's menu: the tray item's context menu (with Quit). Built anew each time from the
// capture state, the stored shortcut and the history; it holds no state of its own.
class DockMenu {
public:
    // What the menu reads and does. Every function must be set except `thumbnail`.
    struct Services {
        // The capture toggle's title: "Capture", "Cancel Timer", "Stop Recording" or
        // "Finish Scrolling Capture".
        std::function<std::string()> captureTitle;
        std::function<void()> toggleCapture;
        // A capture with the record mode preset.
        std::function<void()> recordScreen;
        std::function<shortcuts::HotkeyShortcut()> currentShortcut;
        // The newest history items, at most five of them are shown.
        std::function<std::vector<library::ScreenshotHistoryItem>()> recentItems;
        // A recent capture's thumbnail, when one is ready (an empty image otherwise); may be
        // unset.
        std::function<QImage(const library::ScreenshotHistoryItem&)> thumbnail;
        // Brings a recent capture back to the screen.
        std::function<void(const library::ScreenshotHistoryItem&)> openRecent;
        std::function<void()> showLibrary;
        std::function<void()> showSettings;
        std::function<void()> quit;
        std::function<foundation::Date()> now;
    };

    static constexpr std::size_t kRecentLimit = 5;

    // The whole menu; the Quit entry (after a separator) only when `includeQuit`.
    static std::unique_ptr<QMenu> makeMenu(bool includeQuit, const Services& services);
    // The "Recent" submenu's entries, added to `menu`.
    static void fillRecentMenu(QMenu& menu, const Services& services);
    // A recent capture's title: a screenshot's own name, else "Screenshot · " or
    // "Recording · " and its capture date relative to `now`.
    static std::string recentTitle(const library::ScreenshotHistoryItem& item,
                                   foundation::Date now, const char* locale = nullptr);
    // The shortcut as the entry's key equivalent when its key's name is one letter, digit or
    // punctuation mark; no key equivalent otherwise (Space, arrows, function keys, glyphs).
    static void applyShortcut(const shortcuts::HotkeyShortcut& shortcut, QAction& action);
};

}  // namespace app
