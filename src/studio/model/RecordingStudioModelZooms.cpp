// Zoom commands: add at the playhead or over a dragged range, duplicate, give all the selected
// look, a random angle, remember the look for new zooms, live drag steps, and the lane's blocks.

#include <algorithm>
#include <array>
#include <cmath>

#include "studio/model/RecordingStudioModel.h"
#include "studio/model/StudioDefaults.h"

namespace studio {

namespace {

constexpr double kShortestZoom = 0.5;
constexpr double kNewZoomLength = 3;

void sortByStart(std::vector<zoom::ZoomCue>& cues) { std::ranges::stable_sort(cues, {}, &zoom::ZoomCue::start); }

double finiteOr(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

}  // namespace

void RecordingStudioModel::replaceZoomCues(std::vector<zoom::ZoomCue> cues, const std::string& actionName) {
    sortByStart(cues);
    if (cues == m_zoomCues) return;
    registerUndo(actionName, [previous = m_zoomCues, actionName](RecordingStudioModel& model) {
        model.replaceZoomCues(previous, actionName);
    });
    setZoomCues(std::move(cues));
}

// --- Adding ----------------------------------------------------------------------------------

std::optional<TimeRange> RecordingStudioModel::freeZoomRange(double start, double end) const {
    if (!(m_sourceDuration > 0)) return std::nullopt;
    double s = std::min(std::max(finiteOr(start, 0), 0.0), m_sourceDuration);
    for (bool moved = true; moved;) {
        moved = false;
        for (const auto& cue : m_zoomCues) {
            if (cue.start <= s && cue.end > s) {
                s = cue.end;
                moved = true;
                break;
            }
        }
    }
    double next = m_sourceDuration;
    for (const auto& cue : m_zoomCues) {
        if (cue.start > s) next = std::min(next, cue.start);
    }
    if (next - s < kShortestZoom) return std::nullopt;
    return TimeRange{s, std::min(next, s + std::max(kShortestZoom, finiteOr(end - start, 0)))};
}

std::optional<zoom::Point> RecordingStudioModel::pointerLocation(double editorTime) {
    std::optional<recorder::PointerFrame> frame;
    if (m_manifest && m_manifest->pointerSynthesized.value_or(false)) frame = m_pointerTimeline->frame(editorTime);
    if (!frame) {
        if (const auto focus = resolveReframeFocus()) frame = focus->frame(editorTime);
    }
    if (!frame) return std::nullopt;
    const auto unit = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.5; };
    return zoom::Point{unit(frame->location.x()), unit(frame->location.y())};
}

zoom::Point RecordingStudioModel::synthesizedPointerLocation(double editorTime) {
    return pointerLocation(editorTime).value_or(zoom::Point{0.5, 0.5});
}

void RecordingStudioModel::addZoomInSource(double sourceStart, double sourceEnd) {
    const auto range = freeZoomRange(sourceStart, sourceEnd);
    if (!range) return;
    const double t = m_clipTimeline.editorTime(range->lower).value_or(m_currentTime);
    const zoom::Point pinned = synthesizedPointerLocation(t);
    const ZoomLook look = ZoomLook::stored(m_services.defaults).value_or(ZoomLook{});
    const bool hasPointer = !m_pointerCapture.travel.empty() || !m_pointerCapture.presses.empty();

    zoom::ZoomCue cue;
    cue.start = range->lower;
    cue.end = range->upper;
    cue.zoom = look.zoom;
    cue.style = look.style;
    cue.angle = look.tilt();
    cue.anchorMode = hasPointer ? zoom::ZoomAnchorMode::pointerAnchor : zoom::ZoomAnchorMode::pinnedAnchor;
    cue.pinnedPoint = pinned;
    cue.boundsBias = hasPointer ? 0.25 : 0;
    cue.isEnabled = true;
    cue.isImplicit = false;
    cue.skipsEasing = false;
    const foundation::Uuid id = cue.id;

    std::vector<zoom::ZoomCue> cues = m_zoomCues;
    cues.push_back(std::move(cue));
    replaceZoomCues(std::move(cues), "Add Zoom");
    selectZoom(id);
}

void RecordingStudioModel::addZoom(double editorTime) {
    const double src = sourceTime(editorTime);
    const double start = std::min(std::max(m_sourceDuration - 1, 0.0), std::max(src, 0.0));
    addZoomInSource(start, std::min(start + kNewZoomLength, m_sourceDuration));
}

void RecordingStudioModel::addZoom(double editorFrom, double editorTo) {
    const double lo = sourceTime(std::min(editorFrom, editorTo));
    const double hi = sourceTime(std::max(editorFrom, editorTo));
    const double start = std::min(std::max(m_sourceDuration - kShortestZoom, 0.0), std::max(lo, 0.0));
    addZoomInSource(start, std::max(start + kShortestZoom, std::min(hi, m_sourceDuration)));
}

void RecordingStudioModel::duplicateZoom(const foundation::Uuid& id) {
    const auto found = std::ranges::find(m_zoomCues, id, &zoom::ZoomCue::id);
    if (found == m_zoomCues.end()) return;
    const double length = std::max(found->end - found->start, 0.0);
    const auto range = freeZoomRange(found->end, found->end + length);
    if (!range) return;
    zoom::ZoomCue copy = *found;
    copy.id = foundation::Uuid::make();
    copy.start = range->lower;
    copy.end = range->upper;
    copy.isImplicit = false;
    const foundation::Uuid copyID = copy.id;
    std::vector<zoom::ZoomCue> cues = m_zoomCues;
    cues.push_back(std::move(copy));
    replaceZoomCues(std::move(cues), "Duplicate Zoom");
    selectZoom(copyID);
}

bool RecordingStudioModel::canDuplicateSelectedZoom() const {
    const auto selected = selectedZoomCue();
    if (!selected) return false;
    const double length = std::max(selected->end - selected->start, 0.0);
    return freeZoomRange(selected->end, selected->end + length).has_value();
}

// --- Looks -----------------------------------------------------------------------------------

std::optional<zoom::ZoomCue> RecordingStudioModel::selectedZoomCue() const {
    if (!m_selectedCueID) return std::nullopt;
    const auto found = std::ranges::find(m_zoomCues, *m_selectedCueID, &zoom::ZoomCue::id);
    if (found == m_zoomCues.end()) return std::nullopt;
    return *found;
}

void RecordingStudioModel::applySelectedZoomToAll() {
    const auto selected = selectedZoomCue();
    if (!selected) return;
    const ZoomLook look = ZoomLook::of(*selected);
    std::vector<zoom::ZoomCue> cues = m_zoomCues;
    for (auto& cue : cues) {
        cue.zoom = look.zoom;
        cue.style = look.style;
        cue.skipsEasing = false;
        cue.angle = look.tilt();
    }
    replaceZoomCues(std::move(cues), "Apply Zoom to All");
}

bool RecordingStudioModel::canApplyZoomToAll() const {
    const auto selected = selectedZoomCue();
    if (!selected || m_zoomCues.size() < 2) return false;
    const ZoomLook look = ZoomLook::of(*selected);
    return std::ranges::any_of(m_zoomCues, [&](const zoom::ZoomCue& cue) { return !(ZoomLook::of(cue) == look); });
}

void RecordingStudioModel::turnSelectedZoomToRandomAngle() {
    auto selected = selectedZoomCue();
    if (!selected) return;
    constexpr std::array kAngles{zoom::TiltPreset::flat, zoom::TiltPreset::left, zoom::TiltPreset::right,
                                 zoom::TiltPreset::back, zoom::TiltPreset::float_};
    std::vector<zoom::TiltPreset> candidates;
    for (const auto angle : kAngles) {
        if (angle != selected->angle) candidates.push_back(angle);
    }
    std::uniform_int_distribution<std::size_t> pick(0, candidates.size() - 1);
    selected->angle = candidates[pick(m_angleRandom)];
    if (!m_zoomEditSnapshot) setZoomEditSnapshot(m_zoomCues);
    updateZoomCue(*selected);
    commitZoomEdit("Zoom Angle");
}

void RecordingStudioModel::useSelectedZoomAsDefault() {
    const auto selected = selectedZoomCue();
    if (!selected) return;
    ZoomLook::store(ZoomLook::of(*selected), m_services.defaults);
    write(StudioProperty::zoomLookRevision, m_zoomLookRevision, m_zoomLookRevision + 1);
}

bool RecordingStudioModel::selectedZoomMatchesDefaultLook() const {
    const auto selected = selectedZoomCue();
    if (!selected) return false;
    const auto stored = ZoomLook::stored(m_services.defaults);
    return stored && *stored == ZoomLook::of(*selected);
}

// --- Drags -----------------------------------------------------------------------------------

zoom::ZoomCue RecordingStudioModel::sanitizedZoomCue(zoom::ZoomCue cue) const {
    cue.start = std::min(std::max(finiteOr(cue.start, 0), 0.0), m_sourceDuration);
    cue.end = std::min(std::max(finiteOr(cue.end, cue.start), cue.start), m_sourceDuration);
    cue.zoom = std::clamp(finiteOr(cue.zoom, 1), 1.0, 4.0);
    cue.boundsBias = std::clamp(finiteOr(cue.boundsBias, 0), 0.0, 1.0);
    cue.pinnedPoint.x = std::clamp(finiteOr(cue.pinnedPoint.x, 0.5), 0.0, 1.0);
    cue.pinnedPoint.y = std::clamp(finiteOr(cue.pinnedPoint.y, 0.5), 0.0, 1.0);
    return cue;
}

std::pair<double, double> RecordingStudioModel::zoomNeighbourBounds(std::size_t index,
                                                                     const std::vector<zoom::ZoomCue>& cues) const {
    const double lo = index > 0 ? std::max(cues[index - 1].end, 0.0) : 0.0;
    const double hi = index + 1 < cues.size() ? std::min(m_sourceDuration, cues[index + 1].start) : m_sourceDuration;
    return {lo, hi};
}

void RecordingStudioModel::storeZoomCueAt(std::size_t index, zoom::ZoomCue cue) {
    std::vector<zoom::ZoomCue> cues = m_zoomCues;
    cues[index] = std::move(cue);
    sortByStart(cues);
    setZoomCues(std::move(cues));
}

void RecordingStudioModel::updateZoomCue(zoom::ZoomCue cue) {
    const auto found = std::ranges::find(m_zoomCues, cue.id, &zoom::ZoomCue::id);
    if (found == m_zoomCues.end()) return;
    const auto index = static_cast<std::size_t>(found - m_zoomCues.begin());
    const auto [lo, hi] = zoomNeighbourBounds(index, m_zoomCues);
    zoom::ZoomCue c = sanitizedZoomCue(std::move(cue));
    c.start = std::min(std::max(lo, c.start), std::max(lo, hi - kShortestZoom));
    c.end = std::min(hi, std::max(c.end, c.start + kShortestZoom));
    storeZoomCueAt(index, std::move(c));
}

void RecordingStudioModel::moveZoomCue(zoom::ZoomCue cue) {
    const auto found = std::ranges::find(m_zoomCues, cue.id, &zoom::ZoomCue::id);
    if (found == m_zoomCues.end()) return;
    const auto index = static_cast<std::size_t>(found - m_zoomCues.begin());
    const auto [lo, hi] = zoomNeighbourBounds(index, m_zoomCues);
    const double room = std::max(kShortestZoom, hi - lo);
    double wanted = cue.end - cue.start;
    if (!(wanted >= kShortestZoom)) wanted = kShortestZoom;
    const double length = std::min(room, wanted);
    const double movedStart = finiteOr(cue.start, lo);
    zoom::ZoomCue c = sanitizedZoomCue(std::move(cue));
    c.start = std::min(std::max(lo, hi - length), std::max(lo, movedStart));
    c.end = std::min(hi, c.start + length);
    storeZoomCueAt(index, std::move(c));
}

// --- The lane --------------------------------------------------------------------------------

std::vector<RecordingZoomTimelineBlock> RecordingStudioModel::zoomBlocks() const {
    std::vector<RecordingZoomTimelineBlock> blocks;
    for (const auto& cue : m_zoomCues) {
        if (cue.isImplicit) continue;
        const auto slices = m_clipTimeline.slices(cue.start, cue.end);
        if (slices.empty()) continue;
        blocks.push_back({cue, slices.front().editorStart, slices.back().editorEnd});
    }
    return blocks;
}

std::vector<double> RecordingStudioModel::recordedPressEditorTimes() const {
    std::vector<double> times;
    for (const double press : m_recordedPressTimes) {
        if (const auto t = m_clipTimeline.editorTime(press)) times.push_back(*t);
    }
    return times;
}

void RecordingStudioModel::removeZoom(const foundation::Uuid& cueID) {
    // A copy: the caller's id may lie in the list this replaces.
    const foundation::Uuid id = cueID;
    std::vector<zoom::ZoomCue> cues = m_zoomCues;
    std::erase_if(cues, [&](const zoom::ZoomCue& cue) { return cue.id == id; });
    replaceZoomCues(std::move(cues), "Remove Zoom");
    if (m_selectedCueID == id) setSelectedCueID(std::nullopt);
}

}  // namespace studio
