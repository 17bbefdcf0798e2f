#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

#include "foundation/Clock.h"
#include "foundation/Uuid.h"
#include "ui/Motion.h"

class QPushButton;

namespace platform {
class InputMonitor;
class ScreenProvider;
}

namespace capture {

// The number a running countdown shows. Belongs to the view that shows it.
class CaptureCountdownModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(int remaining READ remaining NOTIFY remainingChanged)

public:
    explicit CaptureCountdownModel(int remaining, QObject* parent = nullptr);

    [[nodiscard]] int remaining() const { return m_remaining; }
    void setRemaining(int remaining);

signals:
    void remainingChanged();

private:
    int m_remaining = 0;
};

// The countdown's small window: a dark rounded square of 160 × 160 with the remaining whole
// seconds in large digits and a "Cancel" button at the bottom. Frameless, above other
// windows, never activated, so the application that had the focus keeps it.
class CaptureCountdownView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSide = 160;

    // Starts at `seconds`. `onCancel` runs when the button is pressed.
    CaptureCountdownView(int seconds, std::function<void()> onCancel);

    [[nodiscard]] CaptureCountdownModel& model() const { return *m_model; }
    [[nodiscard]] QPushButton* cancelButton() const { return m_cancel; }

    // Whether the last change of the digit is still rolling in.
    [[nodiscard]] bool isRolling() const { return m_ticker.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The digits count down in place: the old one drops out below as the next comes in from
    // above, on a spring.
    static constexpr ui::SpringCurve kRollSpring{0.5, 0.85, 0};
    void digitChanged();

    CaptureCountdownModel* m_model = nullptr;  // child of the view
    QPushButton* m_cancel = nullptr;
    int m_shown = 0;
    int m_previous = 0;
    ui::SpringValue m_roll{1};
    ui::MotionTicker m_ticker;
};

// Counts down before a delayed capture and says whether the capture should go ahead. At most
// one countdown runs at a time. Every piece of a run carries the run's identity, so a
// cancelled or replaced countdown can never report that its capture may proceed.
// Escape cancels it: pressed in this application (the key is swallowed), or anywhere else
// through the desktop-wide key monitor, which only watches while a countdown runs and never
// takes the key from the application in front. Main thread only.
class CaptureCountdownPresenter final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)

public:
    static constexpr double kTickSeconds = 1.0;
    // The pause between the countdown leaving the screen and the capture.
    static constexpr double kSettleSeconds = 0.08;

    // `scheduler` must outlive the presenter; `screens` places the countdown (null: at the
    // origin); `globalKeys` sees Escape pressed in other applications (null, or a monitor that
    // can't start: Escape works in this application only). Both must outlive the presenter.
    CaptureCountdownPresenter(foundation::Scheduler& scheduler,
                              const platform::ScreenProvider* screens,
                              platform::InputMonitor* globalKeys = nullptr,
                              QObject* parent = nullptr);
    ~CaptureCountdownPresenter() override;

    // Shows `seconds` … 1 for a second each in the middle of the display, takes the window
    // away, waits 80 ms and calls `done(true)`. `done(false)` when the countdown is cancelled.
    // Below 1 second `done(true)` runs at once, and while another countdown runs `done(false)`
    // runs at once; nothing is shown either way. `done` is called exactly once.
    void run(std::int64_t seconds, std::optional<std::uint32_t> displayID,
             std::function<void(bool proceed)> done);
    // Stops the current countdown (its `done` gets false) and removes what it shows and
    // watches. Does nothing when none runs.
    void cancel();
    // Told of each countdown window before it shows, so that no capture shows it.
    void setRegisterAlwaysHidden(std::function<void(QWidget*)> registerWindow) {
        m_registerAlwaysHidden = std::move(registerWindow);
    }

    [[nodiscard]] bool isRunning() const { return m_isRunning; }
    // The window of the current run; null while nothing is shown.
    [[nodiscard]] CaptureCountdownView* panel() const { return m_panel; }
    // The number shown; 0 while nothing is shown.
    [[nodiscard]] int remaining() const;

    // Where the countdown goes on a display: 160 × 160 centred on the display's whole frame,
    // else on the main display, else at the origin.
    [[nodiscard]] QRectF panelFrame(std::optional<std::uint32_t> displayID) const;

signals:
    void isRunningChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setRunning(bool running);
    void showPanel(int seconds, std::optional<std::uint32_t> displayID);
    void hidePanel();
    // One step of the run's clock: shows the next digit, or ends the countdown.
    void tick(foundation::Uuid runID);
    void settle(foundation::Uuid runID);
    void watchGlobalEscape(foundation::Uuid runID);
    void stopWatchingGlobalEscape();

    foundation::Scheduler& m_scheduler;
    const platform::ScreenProvider* m_screens;
    platform::InputMonitor* m_globalKeys;

    bool m_isRunning = false;
    std::optional<foundation::Uuid> m_runID;
    foundation::ScheduledTask m_pending;  // the run's next tick or its final pause
    std::function<void(bool)> m_done;     // the current run's caller
    QPointer<CaptureCountdownView> m_panel;
    std::function<void(QWidget*)> m_registerAlwaysHidden;
    bool m_escapeFilterInstalled = false;
    // Set while this presenter holds a watch of m_globalKeys.
    QMetaObject::Connection m_globalEscape;
};

}  // namespace capture
