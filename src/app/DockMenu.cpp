#include "app/DockMenu.h"

#include <algorithm>

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QPalette>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleOption>
#include <QTimer>

#include "preview/RecentCaptureThumbnails.h"
#include "ui/RelativeDate.h"
#include "ui/SymbolIcons.h"

namespace app {

namespace {

// Symbols in menus are drawn at 13 points, in the menu's text colour.
constexpr int kSymbolSize = 13;
constexpr int kDefaultSymbolSize = 16;

std::optional<QIcon> symbolIcon(std::string_view name, int size) {
    if (!ui::hasSymbol(name)) return std::nullopt;
    const QColor color = QApplication::palette().color(QPalette::Active, QPalette::Text);
    const double ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    return QIcon(ui::symbolPixmap(name, QSize(size, size), color, ratio));
}

// The menu the tray opens has no window of its own for its items' shortcuts to live in, so
// the keys it shows beside them would do nothing: while it is open it takes them itself. The
// item runs once the menu has closed.
class ShortcutMenu final : public QMenu {
public:
    using QMenu::QMenu;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const QKeySequence pressed(event->keyCombination());
        for (QAction* item : actions()) {
            if (!item->isEnabled() || item->shortcut().isEmpty() || item->shortcut() != pressed) continue;
            hide();
            QTimer::singleShot(0, item, &QAction::trigger);
            event->accept();
            return;
        }
        QMenu::keyPressEvent(event);
    }
};

// The recent-capture entries show their thumbnails in a 34 x 22 point box: the menu's icons are
// given room 34 points wide (a thumbnail keeps its own shape inside it), and its rows stay
// as high as the box, not as high as that width.
class RecentMenuStyle final : public QProxyStyle {
public:
    static constexpr int kBoxWidth = int(preview::RecentCaptureThumbnails::kBoxWidth);
    static constexpr int kBoxHeight = int(preview::RecentCaptureThumbnails::kBoxHeight);

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_SmallIconSize) return kBoxWidth;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (type == CT_MenuItem && option) {
            const int row = std::max(option->fontMetrics.height() + 8, kBoxHeight + 4);
            if (result.height() > row) result.setHeight(row);
        }
        return result;
    }
};

ActionMenuItem* addItem(QMenu& menu, const QString& title, std::optional<std::string_view> symbol,
                        std::function<void()> handler) {
    auto* item = new ActionMenuItem(title, symbol, std::move(handler), &menu);
    menu.addAction(item);
    return item;
}

}  // namespace

ActionMenuItem::ActionMenuItem(const QString& title, std::optional<std::string_view> symbolName,
                               std::function<void()> handler, QObject* parent)
    : QAction(title, parent), m_handler(std::move(handler)) {
    if (symbolName) {
        if (auto icon = symbolIcon(*symbolName, kSymbolSize)) setIcon(*icon);
    }
    connect(this, &QAction::triggered, this, [this] {
        if (m_handler) m_handler();
    });
}

std::unique_ptr<QMenu> DockMenu::makeMenu(bool includeQuit, const Services& services) {
    auto menu = std::make_unique<ShortcutMenu>();
    menu->setToolTipsVisible(false);

    const std::string title = services.captureTitle();
    ActionMenuItem* capture = addItem(*menu, QString::fromStdString(title), "camera.viewfinder",
                                      services.toggleCapture);
    applyShortcut(services.currentShortcut(), *capture);

    ActionMenuItem* record =
        addItem(*menu, QStringLiteral("Record Screen"), "record.circle", services.recordScreen);
    // Only a free coordinator can take a new capture.
    record->setEnabled(title == "Capture");

    menu->addSeparator();
    QMenu* recent = menu->addMenu(QStringLiteral("Recent"));
    auto* recentStyle = new RecentMenuStyle;
    recentStyle->setParent(recent);
    recent->setStyle(recentStyle);
    if (auto icon = symbolIcon("clock", kSymbolSize)) recent->setIcon(*icon);
    fillRecentMenu(*recent, services);

    addItem(*menu, QStringLiteral("All Captures"), "square.grid.2x2", services.showLibrary);

    menu->addSeparator();
    ActionMenuItem* settings =
        addItem(*menu, QStringLiteral("Settings\u2026"), "gearshape", services.showSettings);
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));

    if (includeQuit) {
        menu->addSeparator();
        ActionMenuItem* quit =
            addItem(*menu, QStringLiteral("Quit Kestrel Capture"), "power", services.quit);
        quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    }
    return menu;
}

void DockMenu::fillRecentMenu(QMenu& menu, const Services& services) {
    std::vector<library::ScreenshotHistoryItem> items = services.recentItems();
    if (items.size() > kRecentLimit) items.resize(kRecentLimit);
    if (items.empty()) {
        QAction* none = menu.addAction(QStringLiteral("No captures yet"));
        none->setEnabled(false);
        return;
    }
    const foundation::Date now = services.now();
    for (const library::ScreenshotHistoryItem& item : items) {
        ActionMenuItem* entry =
            addItem(menu, QString::fromStdString(recentTitle(item, now)), std::nullopt,
                    [open = services.openRecent, item] { open(item); });
        const QImage thumbnail = services.thumbnail ? services.thumbnail(item) : QImage();
        if (!thumbnail.isNull()) {
            entry->setIcon(QIcon(QPixmap::fromImage(thumbnail)));
        } else if (auto icon = symbolIcon(
                       item.kind == PreviewMediaKind::video ? "video" : "photo",
                       kDefaultSymbolSize)) {
            entry->setIcon(*icon);
        }
    }
}

std::string DockMenu::recentTitle(const library::ScreenshotHistoryItem& item,
                                  foundation::Date now, const char* locale) {
    const bool isVideo = item.kind == PreviewMediaKind::video;
    if (!isVideo && item.displayName && !item.displayName->empty()) return *item.displayName;
    return std::string(isVideo ? "Recording" : "Screenshot") + " \u00B7 " +
           ui::relativeDateText(item.createdAt, now, locale);
}

void DockMenu::applyShortcut(const shortcuts::HotkeyShortcut& shortcut, QAction& action) {
    const std::string name = shortcuts::HotkeyShortcut::keyName(shortcut.keyCode);
    const bool singlePrintable = name.size() == 1 && name[0] > ' ' && name[0] < 0x7f;
    if (!singlePrintable) {
        action.setShortcut({});
        return;
    }
    // Command is Ctrl here, Option is Alt, Control is Super.
    Qt::KeyboardModifiers modifiers;
    const std::int64_t raw = shortcut.modifiers.rawValue;
    if (raw & shortcuts::HotkeyShortcut::Modifiers::command) modifiers |= Qt::ControlModifier;
    if (raw & shortcuts::HotkeyShortcut::Modifiers::option) modifiers |= Qt::AltModifier;
    if (raw & shortcuts::HotkeyShortcut::Modifiers::control) modifiers |= Qt::MetaModifier;
    if (raw & shortcuts::HotkeyShortcut::Modifiers::shift) modifiers |= Qt::ShiftModifier;
    const QKeySequence key = QKeySequence::fromString(QString::fromStdString(name).toUpper(),
                                                      QKeySequence::PortableText);
    if (key.isEmpty()) {
        action.setShortcut({});
        return;
    }
    action.setShortcut(QKeySequence(QKeyCombination(modifiers, key[0].key())));
}

}  // namespace app
