#pragma once

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "foundation/Clock.h"
#include "platform/CursorSource.h"
#include "recorder/PausedSpans.h"
#include "recorder/PointerCaptureFile.h"
#include "recorder/RecordingInputMapping.h"

namespace platform {
class InputMonitor;
struct PointerActivity;
}  // namespace platform

namespace recorder {

// A cursor picture as it is stored: PNG bytes, hot spot and size in logical points. None when
// the picture is empty or can't be encoded.
std::optional<PointerArtwork> makePointerArtwork(const platform::CursorImage& cursor,
                                                 std::string artworkID);

// The arrow drawn where a recording names no cursor picture, under the id "pointer-default":
// the cursor theme's arrow, or a drawn light arrow on desktops without a theme.
std::optional<PointerArtwork> defaultPointerArtwork(const platform::CursorSource& cursor);

// What a captured video frame says about where it came from. Window recordings give the
// window's rectangle on the screen and where its content sits in the frame; whole-screen
// and area recordings may leave them out.
struct PointerFrameInfo {
    double uptime = 0;  // the frame's presentation time on the uptime clock
    std::optional<QRectF> screenRect;
    std::optional<QRectF> contentRect;
    std::optional<double> scaleFactor;
};

// Records, while a screen recording runs, where the pointer travels, when buttons go down and
// up and which cursor picture shows, and turns that into the pointer part of "input.json":
// times from the first video frame with pauses cut out, positions as fractions of the frame.
//
// Input comes from the input monitor's activity watch; without it a 60 Hz poll of the
// pointer gives the travel, and the presses from the changes of the buttons it finds held. The cursor picture is polled 30 times a second.
// Each distinct picture is stored once, as "artwork-1", "artwork-2", ... A resting pointer
// still leaves a sample about once a second while video frames arrive.
//
// Threads: start, stop and the handlers run on the main thread (the scheduler's);
// noteVideoFrame runs on the screen stream's thread; pause, resume and captureFile on any.
// One mutex guards every recorded list and the pause state.
class PointerActivityRecorder final : public QObject {
    Q_OBJECT

public:
    PointerActivityRecorder(platform::InputMonitor& input, platform::CursorSource& cursor,
                            foundation::Clock& clock, foundation::Scheduler& scheduler,
                            QObject* parent = nullptr);
    ~PointerActivityRecorder() override;

    // Forgets everything recorded and starts listening. `tracksDynamicGeometry` maps positions
    // through each frame's window geometry (window recordings).
    void start(const RecordingInputMapping& mapping, bool tracksDynamicGeometry);
    // Stops listening; what was recorded stays for captureFile.
    void stop();
    void pause();
    void resume();
    bool isUsingFallbackSampler() const { return m_fallbackTask.isValid(); }

    // Thread: the screen stream's.
    void noteVideoFrame(const PointerFrameInfo& frame);

    // The cleaned capture (travel, presses, artwork; no keystrokes) for a movie whose first
    // frame was at `videoStartUptime`, `duration` seconds long. Empties the recorded lists.
    PointerCaptureFile captureFile(double videoStartUptime, double duration);
    // The same for the part of a running recording that is `duration` seconds long at the
    // uptime `now` (a pause open then counts until then); the lists stay as they are. Any thread.
    PointerCaptureFile captureFileSoFar(double videoStartUptime, double duration, double now) const;

private:
    using TravelKind = PointerTravelSample::PointerTravelKind;
    using PressPhase = PointerPressEvent::PressPhase;

    struct CapturedPointerSample {
        double uptime = 0;
        QPointF point;
        TravelKind travelKind = TravelKind::move;
        std::optional<std::string> artworkID;
    };
    struct CapturedPressEvent {
        double uptime = 0;
        QPointF point;
        std::int64_t button = 0;
        PressPhase phase = PressPhase::down;
        std::optional<std::string> artworkID;
        bool onOwnWindow = false;
    };
    struct CapturedFrameGeometry {
        double uptime = 0;
        QRectF screenRect;
        QRectF contentRect;
        double scaleFactor = 1;
    };

    void handlePointer(const platform::PointerActivity& activity);
    void pollCursor();
    void sampleFallback();
    // Makes `cursor` the active picture; false when it can't be encoded.
    bool captureArtwork(const platform::CursorImage& cursor);
    void clearActiveArtwork();
    // The sample and press rules: drop what repeats the last entry. Lock held.
    void offerSample(CapturedPointerSample sample);
    void offerPress(CapturedPressEvent press);
    TravelKind heldKind() const;  // lock held
    // The recorded lists in movie time, not yet cleaned; none before a start. Lock held.
    std::optional<PointerCaptureFile> rawCaptureLocked(double videoStartUptime, double duration,
                                                       const PausedSpans& pauses) const;
    static PointerCaptureFile cleaned(const PointerCaptureFile& raw, QSizeF captureSize);
    std::optional<QPointF> placeInFrame(double uptime, QPointF point) const;  // lock held

    platform::InputMonitor& m_input;
    platform::CursorSource& m_cursor;
    foundation::Clock& m_clock;
    foundation::Scheduler& m_scheduler;

    // Main thread only.
    bool m_watchingActivity = false;
    foundation::ScheduledTask m_fallbackTask;
    foundation::ScheduledTask m_cursorTask;
    QMetaObject::Connection m_pointerConnection;

    mutable std::mutex m_lock;
    // Guarded by m_lock.
    std::optional<RecordingInputMapping> m_mapping;
    bool m_tracksDynamicGeometry = false;
    std::vector<CapturedPointerSample> m_samples;
    std::vector<CapturedPressEvent> m_presses;
    std::vector<CapturedFrameGeometry> m_frameGeometries;
    std::vector<PointerArtwork> m_capturedArtwork;
    std::optional<std::string> m_activeArtworkID;
    std::optional<std::uint64_t> m_lastCursorIdentity;
    bool m_hasFrameAlignedSample = false;
    std::set<std::int64_t> m_pressedButtons;
    // The fallback's last look at the buttons (no activity watch).
    platform::PointerButtons m_fallbackButtons = 0;
    PausedSpans m_pauses;
};

}  // namespace recorder
