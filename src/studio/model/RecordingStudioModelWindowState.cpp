#include "studio/model/RecordingStudioModel.h"

#include <algorithm>
#include <cmath>

#include "foundation/Log.h"

namespace studio {

void RecordingStudioModel::setExportRange(std::optional<TimeRange> range) {
    if (range) {
        if (!std::isfinite(range->lower) || !std::isfinite(range->upper)) {
            foundation::log::notice("Studio: an export part with a bound that is not finite was refused");
            return;
        }
        if (range->upper < range->lower) std::swap(range->lower, range->upper);
    }
    write(StudioProperty::exportRange, m_exportRange, range);
}

void RecordingStudioModel::setCroppingVideo(bool on) { write(StudioProperty::isCroppingVideo, m_isCroppingVideo, on); }

}  // namespace studio
