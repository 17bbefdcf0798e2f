#include "recorder/PointerActivityRecorder.h"

#include <algorithm>
#include <cmath>

#include "foundation/Log.h"
#include "platform/CursorSource.h"
#include "platform/InputMonitor.h"
#include "platform/PngEncoder.h"
#include "recorder/CursorShapeGeometry.h"
#include "recorder/PointerStream.h"

namespace recorder {

namespace {

constexpr double kFallbackInterval = 1.0 / 60.0;
constexpr double kCursorPollInterval = 1.0 / 30.0;
// A resting pointer still leaves one sample this often.
constexpr double kRestingInterval = 1.0;
// The same press within this time and distance is one press reported twice.
constexpr double kPressMergeSeconds = 0.05;
constexpr double kSamePlacePoints = 1.0;

double distance(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

bool differs(const QRectF& a, const QRectF& b) {
    constexpr double kTolerance = 0.01;
    return std::abs(a.x() - b.x()) >= kTolerance || std::abs(a.y() - b.y()) >= kTolerance ||
           std::abs(a.width() - b.width()) >= kTolerance ||
           std::abs(a.height() - b.height()) >= kTolerance;
}

bool hasArea(const QRectF& r) { return r.width() > 0 && r.height() > 0; }

bool sameArtwork(const PointerArtwork& a, const PointerArtwork& b) {
    constexpr double kTolerance = 0.001;
    return a.imageData == b.imageData &&
           std::abs(a.anchorPoint.x - b.anchorPoint.x) < kTolerance &&
           std::abs(a.anchorPoint.y - b.anchorPoint.y) < kTolerance &&
           std::abs(a.referenceSize.width - b.referenceSize.width) < kTolerance &&
           std::abs(a.referenceSize.height - b.referenceSize.height) < kTolerance;
}

std::int64_t recordedButton(const platform::PointerActivity& activity) {
    switch (activity.button) {
    case platform::PointerButton::primary:
        return 0;
    case platform::PointerButton::secondary:
        return 1;
    case platform::PointerButton::other:
        return std::max(2, activity.buttonNumber);
    }
    return 0;
}

}  // namespace

std::optional<PointerArtwork> makePointerArtwork(const platform::CursorImage& cursor,
                                                 std::string artworkID) {
    if (cursor.image.isNull()) return std::nullopt;
    auto png = platform::encodePng(cursor.image, {.compressionLevel = 6,
                                                  .filter = platform::PngFilter::adaptive});
    if (!png || png->empty()) return std::nullopt;
    const double ratio = cursor.image.devicePixelRatio() > 0 ? cursor.image.devicePixelRatio() : 1;
    const double width = cursor.image.width() / ratio;
    const double height = cursor.image.height() / ratio;
    if (!(width > 0 && height > 0)) return std::nullopt;
    const auto anchor = [ratio](double v, double limit) {
        return std::isfinite(v) ? std::clamp(v / ratio, 0.0, limit) : 0.0;
    };
    return PointerArtwork{std::move(artworkID),
                          foundation::Data{std::move(*png)},
                          {anchor(cursor.hotSpot.x(), width), anchor(cursor.hotSpot.y(), height)},
                          {width, height}};
}

std::optional<PointerArtwork> defaultPointerArtwork(const platform::CursorSource& cursor) {
    if (const auto arrow = cursor.arrowCursor()) {
        if (auto artwork = makePointerArtwork(*arrow, "pointer-default")) return artwork;
    }
    return makePointerArtwork({0, CursorShapeGeometry::drawnArrow(), QPointF(1, 1)}, "pointer-default");
}

PointerActivityRecorder::PointerActivityRecorder(platform::InputMonitor& input,
                                                 platform::CursorSource& cursor,
                                                 foundation::Clock& clock,
                                                 foundation::Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_input(input), m_cursor(cursor), m_clock(clock), m_scheduler(scheduler) {}

PointerActivityRecorder::~PointerActivityRecorder() { stop(); }

void PointerActivityRecorder::start(const RecordingInputMapping& mapping,
                                    bool tracksDynamicGeometry) {
    stop();
    {
        std::lock_guard guard(m_lock);
        m_mapping = mapping;
        m_tracksDynamicGeometry = tracksDynamicGeometry;
        m_samples.clear();
        m_presses.clear();
        m_frameGeometries.clear();
        m_capturedArtwork.clear();
        m_activeArtworkID.reset();
        m_lastCursorIdentity.reset();
        m_hasFrameAlignedSample = false;
        m_pressedButtons.clear();
        m_pauses.clear();
    }
    pollCursor();

    m_pointerConnection = connect(&m_input, &platform::InputMonitor::pointerActivity, this,
                                  &PointerActivityRecorder::handlePointer);
    if (auto watched = m_input.startWatchingActivity()) {
        m_watchingActivity = true;
    } else {
        foundation::log::notice("Pointer event tap unavailable; using sampled cursor fallback.");
        // The buttons held at the start are no press of this recording.
        if (const auto state = m_cursor.pointerState()) {
            std::lock_guard guard(m_lock);
            m_fallbackButtons = state->buttons;
        }
        sampleFallback();
    }
    m_cursorTask = m_scheduler.schedule(kCursorPollInterval, [this] { pollCursor(); });
}

void PointerActivityRecorder::stop() {
    m_fallbackTask.cancel();
    m_fallbackTask = {};
    m_cursorTask.cancel();
    m_cursorTask = {};
    disconnect(m_pointerConnection);
    if (m_watchingActivity) {
        m_input.stopWatchingActivity();
        m_watchingActivity = false;
    }
}

void PointerActivityRecorder::pause() {
    std::lock_guard guard(m_lock);
    if (m_pauses.isPaused()) return;
    m_pauses.pause(m_clock.uptime());
    // Buttons released during the pause go unseen: travel after it reports moves until a
    // button goes down again.
    m_pressedButtons.clear();
}

void PointerActivityRecorder::resume() {
    std::lock_guard guard(m_lock);
    m_pauses.resume(m_clock.uptime());
}

void PointerActivityRecorder::handlePointer(const platform::PointerActivity& activity) {
    if (!std::isfinite(activity.uptime)) return;
    std::lock_guard guard(m_lock);
    if (m_pauses.isPaused()) return;
    using Kind = platform::PointerActivity::Kind;
    switch (activity.kind) {
    case Kind::moved:
    case Kind::dragged:
        offerSample({activity.uptime, activity.location,
                     activity.kind == Kind::dragged ? TravelKind::drag : TravelKind::move,
                     m_activeArtworkID});
        return;
    case Kind::buttonDown:
    case Kind::buttonUp: {
        const std::int64_t button = recordedButton(activity);
        const bool down = activity.kind == Kind::buttonDown;
        if (down) {
            m_pressedButtons.insert(button);
        } else {
            m_pressedButtons.erase(button);
        }
        offerPress({activity.uptime, activity.location, button,
                    down ? PressPhase::down : PressPhase::up, m_activeArtworkID,
                    activity.onOwnWindow});
        return;
    }
    }
}

void PointerActivityRecorder::sampleFallback() {
    m_fallbackTask = m_scheduler.schedule(kFallbackInterval, [this] { sampleFallback(); });
    const auto state = m_cursor.pointerState();
    if (!state) return;
    const double now = m_clock.uptime();
    std::lock_guard guard(m_lock);
    // The buttons held now against the last look: each change is a press or a release where
    // the pointer stands. Changes during a pause are taken in unrecorded.
    const platform::PointerButtons changed = state->buttons ^ m_fallbackButtons;
    m_fallbackButtons = state->buttons;
    if (m_pauses.isPaused()) return;
    constexpr std::pair<platform::PointerButtons, std::int64_t> kButtons[] = {
        {platform::kPointerButtonPrimary, 0},
        {platform::kPointerButtonSecondary, 1},
        {platform::kPointerButtonMiddle, 2},
    };
    for (const auto& [bit, button] : kButtons) {
        if (!(changed & bit)) continue;
        const bool down = (state->buttons & bit) != 0;
        if (down) {
            m_pressedButtons.insert(button);
        } else {
            m_pressedButtons.erase(button);
        }
        offerPress({now, state->location, button, down ? PressPhase::down : PressPhase::up,
                    m_activeArtworkID, false});
    }
    offerSample({now, state->location, heldKind(), m_activeArtworkID});
}

void PointerActivityRecorder::pollCursor() {
    if (m_cursorTask.isValid()) {
        m_cursorTask = m_scheduler.schedule(kCursorPollInterval, [this] { pollCursor(); });
    }
    if (const auto current = m_cursor.currentCursor(); current && captureArtwork(*current)) return;
    {
        std::lock_guard guard(m_lock);
        if (m_activeArtworkID) return;
    }
    if (const auto arrow = m_cursor.arrowCursor(); arrow && captureArtwork(*arrow)) return;
    // No theme: the drawn arrow, under the theme arrow's identity.
    if (captureArtwork({0, CursorShapeGeometry::drawnArrow(), QPointF(1, 1)})) return;
    clearActiveArtwork();
}

bool PointerActivityRecorder::captureArtwork(const platform::CursorImage& cursor) {
    {
        std::lock_guard guard(m_lock);
        if (m_lastCursorIdentity == cursor.serial) return true;
    }
    // Encoding takes a moment: the handlers go on meanwhile.
    auto candidate = makePointerArtwork(cursor, "artwork-candidate");
    if (!candidate) return false;
    const auto location = m_cursor.pointerLocation();
    const double now = m_clock.uptime();

    std::lock_guard guard(m_lock);
    m_lastCursorIdentity = cursor.serial;
    std::string id;
    const auto known = std::find_if(m_capturedArtwork.begin(), m_capturedArtwork.end(),
                                    [&](const PointerArtwork& a) { return sameArtwork(a, *candidate); });
    if (known != m_capturedArtwork.end()) {
        id = known->artworkID;
    } else {
        id = "artwork-" + std::to_string(m_capturedArtwork.size() + 1);
        candidate->artworkID = id;
        m_capturedArtwork.push_back(std::move(*candidate));
    }
    if (m_activeArtworkID == id) return true;
    m_activeArtworkID = id;
    // The travel notes the new cursor even while the pointer rests.
    if (!m_pauses.isPaused() && location) offerSample({now, *location, heldKind(), id});
    return true;
}

void PointerActivityRecorder::clearActiveArtwork() {
    const auto location = m_cursor.pointerLocation();
    const double now = m_clock.uptime();
    std::lock_guard guard(m_lock);
    m_lastCursorIdentity.reset();
    if (!m_activeArtworkID) return;
    m_activeArtworkID.reset();
    if (!m_pauses.isPaused() && location) offerSample({now, *location, heldKind(), std::nullopt});
}

void PointerActivityRecorder::noteVideoFrame(const PointerFrameInfo& frame) {
    if (!std::isfinite(frame.uptime)) return;
    const auto location = m_cursor.pointerLocation();

    std::lock_guard guard(m_lock);
    if (location && !m_pauses.isPaused()) {
        CapturedPointerSample sample{frame.uptime, *location, heldKind(), m_activeArtworkID};
        if (!m_hasFrameAlignedSample) {
            m_samples.push_back(std::move(sample));
        } else if (m_samples.empty() || frame.uptime - m_samples.back().uptime >= kRestingInterval) {
            offerSample(std::move(sample));
        }
        m_hasFrameAlignedSample = true;
    }
    if (m_tracksDynamicGeometry && frame.screenRect && hasArea(*frame.screenRect)) {
        const QRectF screen = *frame.screenRect;
        const QRectF content = frame.contentRect.value_or(QRectF(QPointF(0, 0), screen.size()));
        const double scale = std::max(0.001, frame.scaleFactor.value_or(1.0));
        const bool add = m_frameGeometries.empty() ||
                         differs(screen, m_frameGeometries.back().screenRect) ||
                         differs(content, m_frameGeometries.back().contentRect) ||
                         std::abs(scale - m_frameGeometries.back().scaleFactor) >= 0.001 ||
                         frame.uptime - m_frameGeometries.back().uptime >= kRestingInterval;
        if (add) m_frameGeometries.push_back({frame.uptime, screen, content, scale});
    }
}

PointerActivityRecorder::TravelKind PointerActivityRecorder::heldKind() const {
    return m_pressedButtons.empty() ? TravelKind::move : TravelKind::drag;
}

void PointerActivityRecorder::offerSample(CapturedPointerSample sample) {
    if (!m_samples.empty()) {
        const auto& last = m_samples.back();
        if (distance(sample.point, last.point) < kSamePlacePoints &&
            sample.uptime - last.uptime < kRestingInterval && sample.travelKind == last.travelKind &&
            sample.artworkID == last.artworkID) {
            return;
        }
    }
    m_samples.push_back(std::move(sample));
}

void PointerActivityRecorder::offerPress(CapturedPressEvent press) {
    if (!m_presses.empty()) {
        const auto& last = m_presses.back();
        if (last.button == press.button && last.phase == press.phase &&
            std::abs(press.uptime - last.uptime) < kPressMergeSeconds &&
            distance(press.point, last.point) < kSamePlacePoints) {
            return;
        }
    }
    m_presses.push_back(std::move(press));
}

std::optional<QPointF> PointerActivityRecorder::placeInFrame(double uptime, QPointF point) const {
    if (m_tracksDynamicGeometry && !m_frameGeometries.empty()) {
        // The last geometry not after `uptime`; earlier entries use the first.
        auto next = std::upper_bound(m_frameGeometries.begin(), m_frameGeometries.end(), uptime,
                                     [](double u, const CapturedFrameGeometry& g) { return u < g.uptime; });
        const auto& geometry = next == m_frameGeometries.begin() ? *next : *(next - 1);
        if (hasArea(geometry.screenRect) && hasArea(geometry.contentRect)) {
            const double frameWidth = static_cast<double>(m_mapping->pixelWidth) / geometry.scaleFactor;
            const double frameHeight = static_cast<double>(m_mapping->pixelHeight) / geometry.scaleFactor;
            if (!(frameWidth > 0 && frameHeight > 0)) return std::nullopt;
            const QRectF& s = geometry.screenRect;
            const QRectF& c = geometry.contentRect;
            return QPointF((c.x() + c.width() * (point.x() - s.x()) / s.width()) / frameWidth,
                           (c.y() + c.height() * (point.y() - s.y()) / s.height()) / frameHeight);
        }
    }
    const QRectF& capture = m_mapping->captureRect;
    if (!hasArea(capture)) return std::nullopt;
    return QPointF((point.x() - capture.x()) / capture.width(),
                   (point.y() - capture.y()) / capture.height());
}

std::optional<PointerCaptureFile> PointerActivityRecorder::rawCaptureLocked(
    double videoStartUptime, double duration, const PausedSpans& pauses) const {
    if (!m_mapping) return std::nullopt;
    PointerCaptureFile raw;
    for (const auto& sample : m_samples) {
        const auto time = pauses.movieTime(sample.uptime, videoStartUptime, duration);
        if (!time) continue;
        const auto place = placeInFrame(sample.uptime, sample.point);
        if (!place) continue;
        raw.travel.push_back({*time, place->x(), place->y(), sample.travelKind, sample.artworkID});
    }
    for (const auto& press : m_presses) {
        const auto time = pauses.movieTime(press.uptime, videoStartUptime, duration);
        if (!time) continue;
        const auto place = placeInFrame(press.uptime, press.point);
        if (!place) continue;
        raw.presses.push_back({*time, place->x(), place->y(), press.button, press.phase, press.artworkID,
                               press.onOwnWindow ? std::optional(true) : std::nullopt});
    }
    raw.artwork = m_capturedArtwork;
    return raw;
}

PointerCaptureFile PointerActivityRecorder::cleaned(const PointerCaptureFile& raw, QSizeF captureSize) {
    return PointerStream::make(raw, captureSize.width(), captureSize.height()).sanitizedCapture;
}

PointerCaptureFile PointerActivityRecorder::captureFile(double videoStartUptime, double duration) {
    std::optional<PointerCaptureFile> raw;
    QSizeF captureSize;
    {
        std::lock_guard guard(m_lock);
        m_pauses.closeOpenPause(m_clock.uptime());
        raw = rawCaptureLocked(videoStartUptime, duration, m_pauses);
        if (m_mapping) captureSize = m_mapping->captureRect.size();
        m_samples.clear();
        m_presses.clear();
        m_frameGeometries.clear();
        m_capturedArtwork.clear();
        m_hasFrameAlignedSample = false;
        m_pauses.clear();
        m_pressedButtons.clear();
    }
    return raw ? cleaned(*raw, captureSize) : PointerCaptureFile{};
}

PointerCaptureFile PointerActivityRecorder::captureFileSoFar(double videoStartUptime, double duration,
                                                             double now) const {
    std::optional<PointerCaptureFile> raw;
    QSizeF captureSize;
    {
        // Only the lists are read under the lock; the cleaning, the longer part, runs without
        // it, so the screen stream and the input handlers are held up as little as possible.
        std::lock_guard guard(m_lock);
        PausedSpans pauses = m_pauses;
        pauses.closeOpenPause(now);
        raw = rawCaptureLocked(videoStartUptime, duration, pauses);
        if (m_mapping) captureSize = m_mapping->captureRect.size();
    }
    return raw ? cleaned(*raw, captureSize) : PointerCaptureFile{};
}

}  // namespace recorder
