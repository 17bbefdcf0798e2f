#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QSize>

#include "capture/ScreenRecorderLink.h"
#include "platform/StatusItem.h"

class QMenu;
class QPainter;

namespace foundation {
class Scheduler;
}
namespace notch {
class NotchPresenter;
}

namespace platform {
class ScreenLookup;
}

namespace app {

// The program's permanent presence: its item in the tray. Idle it shows the program's mark;
// while a recording starts, runs or is paused it shows a red dot (pause bars while paused) and
// the elapsed time in its tool tip. A plain click opens or closes the notch's home; a right
// click (or Alt- or Super-click) closes an open notch surface and opens the program's menu with
// Quit. The item is drawn pressed while a notch surface is expanded. Main thread only.
class MenuBarItem : public QObject {
    Q_OBJECT

public:
    // What the item shows for the recorder.
    struct Appearance {
        enum class Kind { recording, idle };
        Kind kind = Kind::idle;
        std::string elapsed;  // recording only: "0:59", "1:00:00"
        bool paused = false;  // recording only

        static Appearance idle() { return {}; }
        static Appearance recording(std::string elapsed, bool paused) {
            return {Kind::recording, std::move(elapsed), paused};
        }
        // Idle and finishing show idle; starting, recording and paused show the time.
        static Appearance current(capture::ScreenRecordingState state, double elapsedSeconds);

        // Two idles are equal whatever else they hold.
        bool operator==(const Appearance& other) const;
    };

    struct Services {
        platform::StatusItem& statusItem;
        notch::NotchPresenter& notch;
        const platform::ScreenLookup& screens;
        foundation::Scheduler& scheduler;
        // The program's menu with its Quit entry, built anew for every opening.
        std::function<std::unique_ptr<QMenu>()> makeMenu;
    };

    // Every service must outlive the item.
    explicit MenuBarItem(Services services, QObject* parent = nullptr);
    ~MenuBarItem() override;

    // Puts the item in the tray (once) and shows the idle mark.
    void install();
    // The item is in a tray now (there is a tray host and it was installed).
    bool isInTray() const { return m_services.statusItem.isVisible(); }

    // The recorder's state or elapsed time changed. Only a change of the shown time text or of
    // the paused flag touches the tray.
    void recorderChanged(capture::ScreenRecordingState state, double elapsedSeconds);
    void apply(const Appearance& appearance);
    const std::optional<Appearance>& shownAppearance() const { return m_shownAppearance; }

    // The item was clicked; `position` is where, in global coordinates.
    void handleClick(platform::StatusItem::Click click, QPoint position);
    // Draws the item pressed exactly while a notch surface is expanded.
    void refreshHighlight();
    // The menu opened by the last secondary click, while it is kept; null before.
    QMenu* openMenu() const { return m_menu.get(); }

    // The whole seconds of `elapsedSeconds` (a negative time counts as 0) as "m:ss", or as
    // "h:mm:ss" from one hour on.
    static std::string elapsedText(double elapsedSeconds);
    // The text beside the picture on a desktop that has room for one: a space, then the time.
    static std::string title(const Appearance& appearance);
    static QString toolTip(const Appearance& appearance);

    // The idle mark: a 19 by 18 point template at `devicePixelRatio`.
    static QImage idleImage(double devicePixelRatio = 2.0);
    // 12 by 12 points: a red dot (an original), or pause bars (a template).
    static QImage recordingImage(bool paused, double devicePixelRatio = 2.0);

private:
    Services m_services;
    bool m_installed = false;
    std::optional<Appearance> m_shownAppearance;
    std::unique_ptr<QMenu> m_menu;
};

}  // namespace app
