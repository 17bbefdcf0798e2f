#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "notch/NotchGeometry.h"
#include "ui/Motion.h"

class QGraphicsOpacityEffect;
class QPainter;
class QLabel;
class QLayout;
class QSpacerItem;

namespace foundation {
class Clock;
class Scheduler;
}  // namespace foundation
namespace platform {
class Defaults;
}
namespace recorder {
class RecordingAudioMeter;
}

namespace ui {
class RollingText;
}

namespace notch {

class DrawerButton;
class DrawerIconButton;
class InputBadge;
class MicrophoneMeter;
class NotchRecordingLink;
class NotchScaleFade;
class NotchState;
class RecordingDot;
class StartingSpinner;
class StopButton;
namespace recording_pill {
class DiscardArming;
}

// The content of the notch's recording pill. Compact: the state (a starting spinner, or the
// red dot, a GIF badge, the time and a PAUSED badge) left of the housing, the microphone meter
// and a stop button right of it. Expanded (NotchState::isRecordingPillExpanded, set by the
// hover tracking): a drawer below with what is recorded, the inputs in use, and Retake,
// Discard (two clicks), Pause or Resume and Stop; the compact stop button then goes away.
// While the recording starts or finishes every control is disabled. It follows the
// recording through its link. Main thread only.
class NotchRecordingIndicator final : public QWidget {
    Q_OBJECT

public:
    struct Services {
        // The running recording; null: the pill reads as starting and its buttons do nothing.
        NotchRecordingLink* recording = nullptr;
        // The live microphone level; null: the meter stays flat.
        const recorder::RecordingAudioMeter* meter = nullptr;
        // The recording's inputs and the capture shortcut are read from here; null: no inputs
        // and the default shortcut.
        const platform::Defaults* defaults = nullptr;
        // A microphone's name by its device id; unset or empty: "Microphone".
        std::function<std::string(std::string_view deviceID)> microphoneName;
        bool reduceMotion = false;
    };

    // Everything referenced must outlive the view.
    NotchRecordingIndicator(const NotchGeometry& geometry, NotchState& state, Services services,
                            const foundation::Clock& clock, foundation::Scheduler& scheduler,
                            QWidget* parent = nullptr);
    ~NotchRecordingIndicator() override;

    // What tests and screen readers look at.
    QString timeText() const;
    // A new time rolls in on a spring; the tests step it.
    bool isTimeRolling() const;
    void tickTime();
    QString summary() const;
    QWidget* stateGroup() const { return m_stateGroup; }
    StartingSpinner* spinner() const { return m_spinner; }
    RecordingDot* dot() const { return m_dot; }
    QWidget* gifBadge() const { return m_gifBadge; }
    QWidget* pausedBadge() const { return m_pausedBadge; }
    MicrophoneMeter* meter() const { return m_meter; }
    StopButton* compactStop() const { return m_compactStop; }
    QWidget* drawer() const { return m_drawer; }
    QWidget* sourceChip() const { return m_sourceChip; }
    QString sourceText() const;
    QWidget* inputGroup() const { return m_inputGroup; }
    std::vector<InputBadge*> inputBadges() const;
    DrawerIconButton* retakeButton() const { return m_retake; }
    DrawerIconButton* discardButton() const { return m_discard; }
    DrawerButton* confirmDiscardButton() const { return m_confirmDiscard; }
    DrawerButton* pauseButton() const { return m_pause; }
    DrawerButton* stopButton() const { return m_stop; }
    // How far the drawer has slid in: 0 gone, 1 in place (it rises 6 points while it fades).
    double drawerPresence() const;
    // How far the compact Stop button is there: 1 at rest in the compact pill, 0 gone. As the
    // pill expands it shrinks to 0.8 while it fades out (only fades with reduce motion), and
    // it comes back the same way; gone, it takes no clicks.
    double compactStopPresence() const { return m_stopShown.value(); }
    // The scale the compact Stop button is drawn at, about its centre.
    double compactStopScale() const;
    void tickDrawer() { m_drawerTicker.tick(); }
    // One frame of the rolling time and of the PAUSED and Discard transitions (tests).
    void tickTransitions();
    // The pulse ring behind the dot moves (recording, not paused, no reduce motion).
    bool isPulsing() const { return m_pulseTimer.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build(const NotchGeometry& geometry);
    QWidget* buildDrawer();
    void sync();
    void syncInputs();
    void syncExpansion();
    void applyDrawerPose();
    void applyStopPose();
    void placeDrawer();
    QRectF leavingStopRect() const;
    // The red controls' shadows, which reach past the controls' frames, under the controls.
    void paintControlShadows(QPainter& painter);

    NotchState& m_state;
    Services m_services;
    QPointer<NotchRecordingLink> m_recording;
    const foundation::Clock& m_clock;
    std::unique_ptr<recording_pill::DiscardArming> m_discardArming;
    QTimer m_pulseTimer;
    ui::MotionValue m_drawerShown{0};
    ui::MotionTicker m_drawerTicker;
    QGraphicsOpacityEffect* m_drawerFade = nullptr;
    ui::MotionValue m_stopShown{1};
    int m_compactHeight = 0;
    double m_expandedWidth = 0;
    QSpacerItem* m_stopRoom = nullptr;  // the room the leaving Stop button still takes
    QLayout* m_trailingRow = nullptr;

    QWidget* m_stateGroup = nullptr;
    QWidget* m_startingForm = nullptr;
    QWidget* m_runningForm = nullptr;
    NotchScaleFade* m_startingFade = nullptr;
    NotchScaleFade* m_runningFade = nullptr;
    StartingSpinner* m_spinner = nullptr;
    QLabel* m_startingText = nullptr;
    RecordingDot* m_dot = nullptr;
    QWidget* m_gifBadge = nullptr;
    ui::RollingText* m_time = nullptr;
    QWidget* m_pausedBadge = nullptr;
    MicrophoneMeter* m_meter = nullptr;
    StopButton* m_compactStop = nullptr;
    QWidget* m_drawerBand = nullptr;
    QWidget* m_drawer = nullptr;
    QWidget* m_sourceChip = nullptr;
    QWidget* m_inputGroup = nullptr;
    DrawerIconButton* m_retake = nullptr;
    DrawerIconButton* m_discard = nullptr;
    DrawerButton* m_confirmDiscard = nullptr;
    NotchScaleFade* m_pausedFade = nullptr;
    NotchScaleFade* m_discardFade = nullptr;
    NotchScaleFade* m_confirmDiscardFade = nullptr;
    DrawerButton* m_pause = nullptr;
    DrawerButton* m_stop = nullptr;
};

}  // namespace notch
