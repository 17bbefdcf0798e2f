#pragma once

#include <QPointF>
#include <QSizeF>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "recorder/PointerCaptureFile.h"
#include "recorder/PointerStream.h"
#include "studio/document/CursorStyle.h"

namespace studio {
struct RecordingClipTimeline;
}

namespace recorder {

// The click ripple of the latest press: where it was and how far the ripple has run (0...1
// over 0.4 s).
struct PointerPressFrame {
    QPointF location;
    double progress = 0;
    bool operator==(const PointerPressFrame&) const = default;
};

// How the cursor is drawn at one moment. `artworkID` points into the timeline it came from.
struct PointerFrame {
    QPointF location;  // the hot spot, as fractions of the frame
    std::optional<std::string_view> artworkID;
    double magnification = 1;  // shrinks towards 0.8 while idle
    double tiltDegrees = 0;    // -12 ... 12, leaning with horizontal speed
    double pressScale = 1;     // squeezes towards 0.85 around a press
    double opacity = 1;        // fades to 0 while idle
    double blurRadius = 0;     // grows towards 5 while idle
    std::optional<PointerPressFrame> press;
    bool operator==(const PointerFrame&) const = default;
};

// The hot spot as a fraction of the artwork's picture (sizes of 1 or less taken as already
// fractions), within 0...1.
QPointF normalizedAnchor(const PointerArtwork& artwork);

// The recorded pointer for replay: the drawn cursor of every output frame at 120 a second,
// computed once by damped springs that follow the recorded events, so the cursor glides
// instead of jumping. Cut or sped-up recordings are replayed in edited time through the clip
// timeline. Frames are stored compactly (a one-hour recording has 432,001); frame() blends
// two neighbours in constant time. A plain value, safe to read from several threads.
class PointerTimeline {
public:
    static constexpr double kFramesPerSecond = 120;

    struct PressInterval {
        double start = 0;
        double end = 0;
        bool operator==(const PressInterval&) const = default;
    };

    PointerTimeline() = default;  // the empty timeline

    // `duration` is in seconds of source video (a clip timeline's own duration replaces it);
    // `videoSize` in pixels measures the recording for cleaning and tilt. A fallback artwork is
    // drawn where a frame names none it knows; `idleHideDelay` (when above 0) fades out a
    // cursor that rests that long.
    static PointerTimeline make(const PointerCaptureFile& capture, double duration, QSizeF videoSize,
                                studio::CursorSmoothing smoothing,
                                std::optional<PointerArtwork> fallbackArtwork,
                                std::optional<double> idleHideDelay,
                                const studio::RecordingClipTimeline* clipTimeline = nullptr);

    // None only for the empty timeline. Times before 0 give the first frame, later than the
    // duration the last.
    std::optional<PointerFrame> frame(double time) const;
    // The artwork of `id`, or the fallback when the id is absent or unknown.
    const PointerArtwork* artwork(std::optional<std::string_view> id) const;

    std::size_t frameCount() const { return m_frames.size(); }
    double duration() const { return m_duration; }
    const std::optional<PointerArtwork>& fallbackArtwork() const { return m_fallback; }
    // Bytes held per frame, for the memory budget of long recordings.
    static constexpr std::size_t bytesPerFrame();

    // Events moved into the clip timeline's edited time, with a seed at each cut where the
    // cursor last was. Events outside every segment are dropped.
    static std::vector<PointerStreamEvent> editedEvents(const std::vector<PointerStreamEvent>& events,
                                                        const studio::RecordingClipTimeline& clips);
    // When the cursor is squeezed around presses: from 0.13 s before a press to its release
    // (or 0.15 s after a press never released), overlapping spans merged.
    static std::vector<PressInterval> pressIntervals(const std::vector<PointerStreamEvent>& events,
                                                     double duration);

private:
    // One frame in 44 bytes: floats are plenty for positions on a screen and for looks.
    struct StoredFrame {
        float x = 0;
        float y = 0;
        std::int32_t artwork = -1;  // index into m_artworkIDs; -1 none
        float magnification = 1;
        float tilt = 0;
        float pressScale = 1;
        float opacity = 1;
        float blur = 0;
        float pressX = 0;
        float pressY = 0;
        float pressProgress = -1;  // below 0: no ripple
    };

    // Long recordings hold tens of megabytes of frames: they are asked for in huge pages where
    // the system gives them, so filling them doesn't fault on every 4 KiB page.
    template <typename T>
    struct FrameAllocator {
        using value_type = T;
        FrameAllocator() = default;
        template <typename U>
        FrameAllocator(const FrameAllocator<U>&) {}
        T* allocate(std::size_t count);
        void deallocate(T* frames, std::size_t count);
        bool operator==(const FrameAllocator&) const = default;
    };

    PointerFrame expand(const StoredFrame& frame) const;

    std::vector<StoredFrame, FrameAllocator<StoredFrame>> m_frames;
    double m_duration = 0;
    std::vector<std::string> m_artworkIDs;  // interned ids the frames name
    std::unordered_map<std::string, PointerArtwork> m_artworkByID;
    std::optional<PointerArtwork> m_fallback;
};

constexpr std::size_t PointerTimeline::bytesPerFrame() { return sizeof(StoredFrame); }

}  // namespace recorder
