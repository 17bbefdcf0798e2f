#include "studio/model/RecordingStudioModel.h"

#include <algorithm>
#include <cmath>

#include "foundation/Log.h"

namespace studio {

void RecordingStudioModel::setExportRange(std::optional<TimeRange> range) {
    if (!range) {
        write(StudioProperty::exportRange, m_exportRange, range);
        return;
    }
    if (!std::isfinite(range->lower) || !std::isfinite(range->upper)) {
        foundation::log::notice("Studio: an export part with a bound that is not finite was refused");
        return;
    }
    // Held inside the recording and at least half a second long; a part that can't be is
    // refused and the old one stays.
    const double s = std::min(range->lower > 0 ? range->lower : 0.0, m_duration);
    const double e = std::min(std::max(range->upper, s + 0.5), m_duration);
    if (e - s >= 0.5) write(StudioProperty::exportRange, m_exportRange, std::optional(TimeRange{s, e}));
}

void RecordingStudioModel::setCroppingVideo(bool on) { write(StudioProperty::isCroppingVideo, m_isCroppingVideo, on); }

void RecordingStudioModel::setVideoCropAspect(annotation::CropAspectRatio aspect) {
    write(StudioProperty::videoCropAspect, m_videoCropAspect, aspect);
}

}  // namespace studio
