#pragma once

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "capture/AreaSelection.h"
#include "capture/view/CaptureOverlayPanel.h"
#include "capture/view/ScreenPixels.h"
#include "capture/CaptureRequest.h"
#include "capture/OverlayKeyCommands.h"
#include "capture/OverlayState.h"
#include "capture/RecordSetupStep.h"
#include "foundation/Clock.h"
#include "ui/Motion.h"

class QKeyEvent;

namespace platform {
class Defaults;
class ScreenSource;
class WindowShape;
}  // namespace platform

namespace capture {

class OwnWindowHider;


// What one overlay run needs from the rest of the program. The app wires the real services;
// tests hand in fakes.
struct OverlayServices {
    platform::ScreenSource& screenSource;
    platform::Defaults& defaults;
    // Runs the input watchdog.
    foundation::Scheduler& scheduler;
    // The pointer in global logical coordinates. Unset: QCursor::pos().
    std::function<QPointF()> pointerLocation;
    // The modifiers held now. Unset: QGuiApplication::queryKeyboardModifiers().
    std::function<Qt::KeyboardModifiers()> keyboardModifiers;
    // Our windows a still capture leaves out, never offered for a pick. Unset: none.
    std::function<std::set<std::uint32_t>()> windowsToExclude;
    RecordingPreviews previews;
    // The desktop asks for less motion: the chrome's pieces fade instead of sliding, scaling
    // and gliding. Unset: full motion.
    std::function<bool()> reduceMotion;
    // Takes the program's own windows (the notch and its notices, the cards) off the screen
    // while the frozen pictures are taken, so the overlay never shows them under its bars.
    // Must outlive the controller; null: nothing is hidden.
    OwnWindowHider* ownWindows = nullptr;
    // The window system beneath the panels: whoever had the keyboard before a run gets it back
    // when the run's panels go, which took it for their grab. Null: nothing is given back.
    platform::WindowShape* windowShape = nullptr;
};

// A frozen picture of one display taken as the run starts: what the overlay shows beneath its
// marks and what the loupe magnifies. `image` is in device pixels with a ratio of 1; `scale`
// is its pixels per point. `backdrop` holds the same pixels at a ratio of `scale`, in the
// format the canvas draws fastest. Both normally share the grabbed picture's memory: an
// overlay run copies no full-screen image.
struct OverlayShot {
    QImage image;
    double scale = 1;
    QImage backdrop;
};

// Runs the full-screen capture overlay: one panel per display showing that display's frozen
// picture, where the user drags out an area, clicks a window or takes a whole display, and
// which answers one CaptureRequest, or nothing when cancelled. It owns every piece of state of
// a run; the panels and their canvases only draw it and forward input.
//
// While a run is active the overlay holds the keyboard and pointer grabs on the panel under
// the pointer. Every way out (a request, Escape, a right click, a programmatic cancel, the
// input watchdog, destruction) releases them. Main thread only.
class CaptureOverlayController final : public QObject, public OverlayKeyTarget {
    Q_OBJECT
    Q_PROPERTY(bool isActive READ isActive NOTIFY isActiveChanged)
    Q_PROPERTY(int delaySeconds READ delaySeconds WRITE setDelaySeconds NOTIFY
                   delaySecondsChanged)

public:
    using Completion = std::function<void(std::optional<CaptureRequest>)>;

    // With no input at all for this long, a run is cancelled, so an event stream that stopped
    // reaching the overlay can't keep the desktop's keyboard and pointer grabbed.
    static constexpr double kInputWatchdogSeconds = 120;
    static constexpr double kWatchdogTick = 10;
    static constexpr double kGrabRetrySeconds = 0.05;

    explicit CaptureOverlayController(OverlayServices services, QObject* parent = nullptr);
    ~CaptureOverlayController() override;

    // Covers every display and calls `completion` once with the request, or with nothing when
    // the user cancels. While a run is active another run is refused at once with nothing.
    void run(std::optional<CaptureAction> preset, Completion completion);
    // Ends the run with `request` (nothing: cancelled). Outside a run it does nothing, so a
    // late cancel can't answer twice.
    void finish(std::optional<CaptureRequest> request);
    // After a run that ended in a recording: calls `done` once what the overlay's bars showed
    // has been drawn over by what lay under them (or after kLongestRepaintWait), so the
    // recording's first frame shows none of it. At once when nothing is awaited.
    void whenUncoveredRepainted(std::function<void()> done);
    static constexpr double kLongestRepaintWait = 1.0;
    static constexpr double kRepaintCheckInterval = 0.02;

    // Observed state, read by the canvases (and the capture bar).
    bool isActive() const { return m_isActive; }
    std::optional<CaptureAction> preset() const { return m_preset; }
    BarStep barStep() const override { return m_barStep; }
    int delaySeconds() const { return m_delaySeconds; }
    void setDelaySeconds(int seconds);
    Phase phase() const override { return m_area.phase(); }
    const Picked& picked() const { return m_area.picked(); }
    std::optional<std::uint32_t> selectionDisplayID() const { return m_area.selectionDisplayID(); }
    const QRectF& selection() const { return m_area.selection(); }
    // The selection as drawn: while a ratio chosen in the menu reshapes it, on its way from the
    // old shape to the new (quickEase); otherwise the selection itself.
    QRectF shownSelection() const;
    const std::optional<Hover>& hover() const { return m_area.hover(); }
    AspectLock aspectLock() const { return m_area.aspectLock(); }
    PickMode pickMode() const { return m_area.pickMode(); }
    const std::map<std::uint32_t, QRectF>& rememberedAreas() const { return m_rememberedAreas; }
    std::optional<std::uint32_t> pointerDisplayID() const { return m_area.pointerDisplayID(); }
    QPointF pointer() const { return m_area.pointer(); }
    bool showsLoupe() const { return m_area.showsLoupe(); }
    const OverlayShot* snapshot(std::uint32_t displayID) const;
    QSize pixelSize(std::optional<std::uint32_t> displayID, const QRectF& rect) const;
    bool isLowered() const { return m_isLowered; }

    // The panels of the run, by display; empty between runs.
    std::vector<CaptureOverlayPanel*> panels() const;
    CaptureOverlayPanel* panel(std::uint32_t displayID) const;
    // The panel holding the keyboard and pointer grabs; none between runs and while lowered.
    CaptureOverlayPanel* grabbingPanel() const { return m_grabbingPanel; }

    // The capture bar's rectangles per display, in panel coordinates.
    std::map<std::uint32_t, std::vector<QRectF>> chromeRects;

    // Selection operations.
    void commitSelection(std::uint32_t displayID, const Picked& picked, const QRectF& rect);
    void perform(CaptureAction action) override;
    void confirm() override;
    CaptureRequest::Target target(CaptureAction action) const;
    void restoreRememberedArea();
    void pickWholeDisplay() override;
    void nudge(double dx, double dy) override;
    void setPickMode(PickMode mode);
    // The ratio menu: stores the lock, reshapes an adjusted area and remembers the choice.
    void chooseAspectLock(AspectLock lock);

    // Pointer input in global logical coordinates, as the canvases receive it. A press belongs
    // to the display under it; its drag and release stay on that display.
    void pointerMoved(QPointF global);
    void pointerPressed(QPointF global, int clickCount);
    void pointerDragged(QPointF global);
    void pointerReleased(QPointF global);

    // A key press or release reaching a panel. True when the overlay consumed it.
    bool handleKey(const QKeyEvent& event);

    // Record setup step.
    // Where the live camera shows in the step, in the display's own points: the bubble
    // inside the selection on that display; none elsewhere, outside the step, without a
    // camera or when the selection is too small for it. The camera's own window lies beneath
    // the panels (the window manager keeps its windows under ours), so the canvas draws it.
    std::optional<QRectF> cameraBubble(std::uint32_t displayID) const;
    // The camera preview's newest picture; null while none came.
    QImage latestCameraFrame() const;
    void leaveRecordSetup() override;
    void cameraDeviceChanged();
    // Restarts the microphone preview with the stored microphone in the record setup step.
    void microphoneDeviceChanged();
    platform::Defaults& defaults() const { return m_services.defaults; }
    const RecordingPreviews& previews() const { return m_services.previews; }
    // What the chrome's motion runs on.
    foundation::Scheduler& scheduler() const { return m_services.scheduler; }
    const std::function<bool()>& reduceMotion() const { return m_services.reduceMotion; }
    // Asks for a medium when it is not authorised yet, with the panels lowered (and the grabs
    // released) while the question is open; `done` gets the answer.
    void ensureMediaAccess(MediaKind kind, std::function<void(bool granted)> done);
    void setLowered(bool lowered);

    void refreshCanvases() override;

signals:
    void isActiveChanged();
    void delaySecondsChanged();
    // After every change that the canvases and the capture bar show.
    void overlayStateChanged();

private:
    // OverlayKeyTarget
    double nudgePixelScale() const override { return m_area.nudgePixelScale(); }
    void spoilShiftTap() override { m_area.spoilShiftTap(); }
    void setSpaceHeld(KeyState state) override { m_area.setSpaceHeld(state); }
    void cancel() override { finish(std::nullopt); }
    void shiftChanged(ShiftState state) override;

    void setup(std::optional<CaptureAction> preset);
    void takeSnapshots(const std::vector<platform::Screen>& displays);
    std::vector<OverlayWindow> onScreenWindows() const;
    void apply(SelectionEffect effect);
    void afterCommit();
    void resetSelection();
    void setBarStep(BarStep step);
    void warmCamera();
    void updateCameraPlacement();
    void stopCameraPreview();
    std::optional<std::string> displayUUID(std::uint32_t displayID) const;
    std::optional<platform::Screen> display(std::uint32_t displayID) const;
    std::optional<std::uint32_t> displayAt(QPointF global) const;
    QPointF localPoint(std::uint32_t displayID, QPointF global) const;

    void grabInput(CaptureOverlayPanel* panel);
    void releaseInput();
    void confirmGrabs();
    void noteInput() { m_inputSeen = true; }
    void scheduleWatchdog();
    void watchdogTick();

    OverlayServices m_services;
    AreaSelection m_area;
    // A chosen ratio's reshape of the selection as drawn: from this rectangle, 0 … 1.
    QRectF m_reshapeFrom;
    ui::MotionValue m_reshape{1};
    ui::MotionTicker m_reshapeTicker{ui::motionClock(), [this](double seconds) {
        const bool moving = m_reshape.step(seconds);
        refreshCanvases();
        return moving;
    }};

    bool m_isActive = false;
    std::optional<CaptureAction> m_preset;
    BarStep m_barStep = BarStep::actions;
    int m_delaySeconds = 0;
    std::map<std::uint32_t, QRectF> m_rememberedAreas;
    std::map<std::uint32_t, QPointer<CaptureOverlayPanel>> m_panels;
    std::map<std::uint32_t, OverlayShot> m_snapshots;
    Completion m_completion;
    std::optional<std::uint32_t> m_pressDisplayID;
    bool m_isLowered = false;
    bool m_warmedCamera = false;

    QPointer<CaptureOverlayPanel> m_grabbingPanel;
    // The window that had the keyboard as the run began; 0: none.
    std::uint64_t m_keyboardOwner = 0;
    foundation::ScheduledTask m_watchdog;
    // The bars' pixels on the screen as a run ended in a recording, and the wait for the
    // windows beneath to draw over them.
    std::vector<ScreenPart> m_barsShown;
    foundation::ScheduledTask m_repaintCheck;
    void checkUncoveredRepaint(std::function<void()> done, int checksLeft);
    foundation::ScheduledTask m_grabRetry;
    bool m_inputSeen = false;
    double m_quietSeconds = 0;
};

}  // namespace capture
