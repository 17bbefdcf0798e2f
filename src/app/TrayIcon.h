#pragma once

#include <memory>

#include <QIcon>
#include <QSystemTrayIcon>

class QMenu;

namespace app {

// The program's place in the panel: a tray icon whose context menu holds its commands.
// Without a tray host (no StatusNotifierWatcher, no XEmbed tray) it stays hidden and the
// program goes on working from its shortcuts and commands.
class TrayIcon : public QSystemTrayIcon {
    Q_OBJECT

public:
    explicit TrayIcon(QObject* parent = nullptr);
    ~TrayIcon() override;

    // Shows the icon when a tray host is there; returns whether it is shown.
    bool showIfAvailable();

    // The program's icon, drawn rather than loaded: a viewfinder in a rounded square.
    static QIcon drawIcon();

signals:
    void quitRequested();

private:
    // QMenu is a widget and can't have the tray icon as its Qt parent, so it is owned here.
    std::unique_ptr<QMenu> m_menu;
};

}  // namespace app
