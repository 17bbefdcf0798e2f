#include "app/WindowFileMenu.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

namespace app {

namespace {

// How often the capture command's title is read again while the menu is open.
constexpr int kTitleRefreshMs = 250;

}  // namespace

QMenu* addWindowFileMenu(QMainWindow& window, WindowFileMenuCommands commands) {
    auto* menu = new QMenu(QStringLiteral("File"), &window);
    QAction* capture = menu->addAction(QString());
    QObject::connect(capture, &QAction::triggered, menu, [toggle = commands.toggleCapture] {
        if (toggle) toggle();
    });
    menu->addSeparator();
    QAction* library = menu->addAction(QStringLiteral("Show Library"));
    QObject::connect(library, &QAction::triggered, menu, [show = commands.showLibrary] {
        if (show) show();
    });

    const auto retitle = [capture, title = commands.captureTitle] {
        capture->setText(QString::fromStdString(title ? title() : std::string("Capture")));
    };
    retitle();
    auto* refresh = new QTimer(menu);
    refresh->setInterval(kTitleRefreshMs);
    QObject::connect(refresh, &QTimer::timeout, menu, retitle);
    QObject::connect(menu, &QMenu::aboutToShow, menu, [retitle, refresh] {
        retitle();
        refresh->start();
    });
    QObject::connect(menu, &QMenu::aboutToHide, refresh, &QTimer::stop);

    QMenuBar* bar = window.menuBar();
    const QList<QAction*> menus = bar->actions();
    bar->insertMenu(menus.isEmpty() ? nullptr : menus.front(), menu);
    return menu;
}

}  // namespace app
