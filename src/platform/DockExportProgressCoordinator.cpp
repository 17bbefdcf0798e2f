#include "platform/DockExportProgressCoordinator.h"

#include <algorithm>

namespace platform {

foundation::Uuid DockExportProgressCoordinator::begin() {
    const foundation::Uuid id = foundation::Uuid::make();
    m_progressByTask[id] = 0;
    refresh();
    return id;
}

void DockExportProgressCoordinator::setProgress(double fraction, const foundation::Uuid& id) {
    const auto found = m_progressByTask.find(id);
    if (found == m_progressByTask.end()) return;
    found->second = fraction > 0 ? std::min(fraction, 1.0) : 0.0;  // NaN counts as 0
    refresh();
}

void DockExportProgressCoordinator::end(const foundation::Uuid& id) {
    if (m_progressByTask.erase(id) > 0) refresh();
}

std::function<void(double)> DockExportProgressCoordinator::reporter(const foundation::Uuid& id,
                                                                    foundation::MainThreadPoster& poster) {
    return [this, id, &poster](double fraction) { poster.post([this, id, fraction] { setProgress(fraction, id); }); };
}

void DockExportProgressCoordinator::refresh() {
    if (m_progressByTask.empty()) {
        m_launcher.clearProgress();
        return;
    }
    double sum = 0;
    for (const auto& [id, fraction] : m_progressByTask) sum += fraction;
    m_launcher.setProgress(sum / double(m_progressByTask.size()));
}

}  // namespace platform
