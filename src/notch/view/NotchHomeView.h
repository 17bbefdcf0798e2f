#pragma once

#include <vector>

#include <QWidget>

#include "notch/NotchSheetLayout.h"
#include "notch/view/NotchSurfaceServices.h"
#include "ui/Motion.h"

namespace foundation {
class Clock;
}

namespace notch {

class NotchState;
class HomeActionTile;

// The capture launcher inside the home sheet: five tiles in a row (Screenshot, Record, GIF,
// Scroll, Text). A tile gets the notch out of the way and opens the capture overlay with its
// mode. When the notch opens onto the home the tiles drop in one after another; when it closes
// they fade out together. The motion runs on the clock, ticking only while a tile moves.
// Main thread only.
class NotchHomeView final : public QWidget {
    Q_OBJECT

public:
    // `state`, `clock` and the services' presenter must outlive the view.
    NotchHomeView(NotchState& state, const NotchSurfaceServices& services,
                  const foundation::Clock& clock, QWidget* parent = nullptr);
    ~NotchHomeView() override;

    std::vector<QWidget*> tiles() const;
    // How far tile `index` has entered: 0 hidden, 1 at rest.
    double entranceProgress(int index) const;
    bool isAnimating() const { return m_ticker.isActive(); }
    // One animation step at the clock's time (the timer's tick; tests call it directly).
    void tick();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setShown(bool shown);
    bool advance(double seconds);

    NotchState& m_state;
    NotchSurfaceServices m_services;
    bool m_reduceMotion;
    std::vector<HomeActionTile*> m_tiles;
    ui::MotionTicker m_ticker;
};

}  // namespace notch
