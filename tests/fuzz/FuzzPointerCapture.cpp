// A session's input.json in the session coding; a record that reads back is written again and
// must read back the same, and its pointer replays as the Studio draws it: every frame of the
// first ten seconds sampled, with each smoothing. What a ten-second recording keeps of it then
// frames the picture: the zooms its clicks make and the camera path over them.
#include <cmath>
#include <cstdlib>

#include "FuzzSupport.h"
#include "recorder/PointerCaptureFile.h"
#include "recorder/PointerTimeline.h"
#include "recorder/RecordedPicture.h"
#include "recorder/RecordingSession.h"
#include "studio/zoom/ViewportTimeline.h"
#include "studio/zoom/ZoomCueSynthesizer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using recorder::RecordingSession;
    const auto record = RecordingSession::decode<recorder::PointerCaptureFile>(fuzz_support::text(data, size));
    if (!record) return 0;
    const auto bytes = RecordingSession::encode(*record);
    if (!bytes) std::abort();
    const auto again = RecordingSession::decode<recorder::PointerCaptureFile>(*bytes);
    if (!again || !(*again == *record)) std::abort();

    constexpr double kDuration = 10;
    for (const auto smoothing : {studio::CursorSmoothing::off, studio::CursorSmoothing::silky}) {
        const auto timeline = recorder::PointerTimeline::make(*record, kDuration, QSizeF(1920, 1080), smoothing,
                                                              std::nullopt, 1.5);
        for (double time = -1; time <= kDuration + 1; time += 1 / 30.0) {
            const auto frame = timeline.frame(time);
            if (frame && !(std::isfinite(frame->location.x()) && std::isfinite(frame->location.y()))) std::abort();
        }
    }

    const QSizeF picture(1920, 1080);
    const auto kept = recorder::pointerForMovie(*record, std::nullopt, picture, kDuration);
    const auto cues = studio::zoom::ZoomCueSynthesizer::synthesize(kept, kDuration);
    const studio::zoom::ViewportTimeline viewport(cues, kept, studio::RecordingClipTimeline::wholeSource(kDuration));
    for (const auto& frame : viewport.frames()) {
        if (!(std::isfinite(frame.magnification) && std::isfinite(frame.anchor.x) && std::isfinite(frame.anchor.y))) {
            std::abort();
        }
    }
    return 0;
}
