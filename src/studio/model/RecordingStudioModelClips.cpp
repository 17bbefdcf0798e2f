// Clip commands: split, join, delete, trim, speed, transitions and reset of the cut list, each
// one undo step through applyClipTimeline; the playback item they rebuild; the stills the
// preview shows a crossfade with; the pointer that aims new zooms.

#include <algorithm>
#include <cmath>

#include <QPointer>

#include "foundation/BackgroundTask.h"
#include "platform/MovieReader.h"
#include "studio/model/RecordingStudioModel.h"

namespace studio {

namespace {

constexpr double kSameSpeed = 0.000001;
constexpr double kStillLead = 0.01;       // a still is the frame this far before the cut
constexpr double kStillTolerance = 0.05;  // an earlier frame up to this far is fine
constexpr double kLeastOutgoingWeight = 0.001;

std::string failureText(const std::string& error) { return "Could not update the recording timeline: " + error; }

std::optional<std::size_t> indexOf(const RecordingClipTimeline& timeline, const foundation::Uuid& id) {
    for (std::size_t i = 0; i < timeline.segments.size(); ++i) {
        if (timeline.segments[i].id == id) return i;
    }
    return std::nullopt;
}

int stillKey(double sourceEnd) { return static_cast<int>(std::lround(sourceEnd * 1000)); }

}  // namespace

// --- Applying a cut list ---------------------------------------------------------------------

void RecordingStudioModel::applyClipTimeline(RecordingClipTimeline timeline, std::optional<foundation::Uuid> selecting,
                                             const std::string& actionName, std::optional<double> previewTime,
                                             double playhead, std::optional<PieceLookTable> looks,
                                             std::optional<RecordingStudioStyle> style) {
    RecordingClipTimeline sanitized = timeline.sanitized(m_sourceDuration);
    if (sanitized.segments.empty() || sanitized == m_clipTimeline) return;

    registerUndo(actionName, [timeline = m_clipTimeline, selected = m_selectedClipID, time = m_currentTime,
                              looks = m_pieceLooks, style = m_style, actionName](RecordingStudioModel& model) {
        model.restoreClipTimeline(timeline, selected, actionName, time, looks, style);
    });

    PieceLookTable storedLooks = looks ? std::move(*looks) : m_pieceLooks;
    RecordingStudioStyle storedStyle = style ? std::move(*style) : m_style;
    if (sanitized.segments.size() == 1) {
        if (const auto only = storedLooks.find(sanitized.segments.front().id); only != storedLooks.end()) {
            storedStyle = only->second.applying(storedStyle);
            storedLooks.clear();
        }
    }
    m_isRestoringStyle = true;
    if (storedLooks != m_pieceLooks) setPieceLooks(std::move(storedLooks));
    if (!(storedStyle == m_style)) setStyle(std::move(storedStyle));
    m_isRestoringStyle = false;

    pause();
    setHoverPreviewTime(std::nullopt);
    setTimelineHoverTime(std::nullopt);

    write(StudioProperty::clipTimeline, m_clipTimeline, std::move(sanitized));
    write(StudioProperty::duration, m_duration, m_clipTimeline.duration());

    const bool keeps = selecting && indexOf(m_clipTimeline, *selecting);
    setSelectedClipID(keeps ? *selecting : m_clipTimeline.segments.front().id);

    rebuildPointerTimeline();
    rebuildViewportTimeline();

    const double t = std::min(m_duration, std::isfinite(playhead) ? std::max(playhead, 0.0) : 0.0);
    if (const auto failed = rebuildPlayback(t)) {
        write(StudioProperty::loadError, m_loadError, std::optional(failureText(*failed)));
    } else if (previewTime) {
        setHoverPreviewTime(std::min(m_duration, std::max(*previewTime, 0.0)));
    }
    updateActiveTranscriptWord();
    scheduleProjectSave();
}

void RecordingStudioModel::restoreClipTimeline(RecordingClipTimeline timeline, std::optional<foundation::Uuid> selecting,
                                               const std::string& actionName, double playhead, PieceLookTable looks,
                                               RecordingStudioStyle style) {
    applyClipTimeline(std::move(timeline), selecting, actionName, std::nullopt, playhead, std::move(looks),
                      std::move(style));
}

// --- The commands ----------------------------------------------------------------------------

void RecordingStudioModel::splitClip(double editorTime) {
    const auto location = m_clipTimeline.location(editorTime);
    if (!location) return;
    auto split = m_clipTimeline.split(editorTime);
    if (!split) return;
    PieceLookTable looks = m_pieceLooks;
    if (const auto look = looks.find(location->segmentID); look != looks.end()) {
        looks.insert_or_assign(split->segmentID, RecordingPieceLook(look->second));
    }
    const double t = std::clamp(editorTime, 0.0, std::max(m_duration, 0.0));
    applyClipTimeline(RecordingClipTimeline{std::move(split->segments)}, split->segmentID, "Split Clip", std::nullopt, t,
                      std::move(looks));
}

bool RecordingStudioModel::canJoinSelectedClip() const {
    return m_selectedClipID && m_clipTimeline.join(*m_selectedClipID).has_value();
}

void RecordingStudioModel::joinSelectedClip() {
    if (!m_selectedClipID) return;
    const foundation::Uuid selected = *m_selectedClipID;
    auto joined = m_clipTimeline.join(selected);
    if (!joined) return;
    PieceLookTable looks = m_pieceLooks;
    const auto own = m_pieceLooks.find(selected);
    std::optional<RecordingPieceLook> look;
    if (own != m_pieceLooks.end()) look = own->second;
    // Both pieces' entries go; the joined clip carries the selected piece's look or none.
    for (const auto& segment : m_clipTimeline.segments) {
        if (!indexOf(RecordingClipTimeline{joined->segments}, segment.id) || segment.id == joined->segmentID) {
            looks.erase(segment.id);
        }
    }
    if (look) looks.insert_or_assign(joined->segmentID, *look);
    applyClipTimeline(RecordingClipTimeline{std::move(joined->segments)}, joined->segmentID, "Join Clips", std::nullopt,
                      m_currentTime, std::move(looks));
}

void RecordingStudioModel::deleteSelectedClip() {
    if (!m_selectedClipID) return;
    const auto range = m_clipTimeline.editorRange(*m_selectedClipID);
    if (!range) return;
    auto remaining = m_clipTimeline.deleting(*m_selectedClipID);
    if (!remaining) return;
    RecordingClipTimeline next{std::move(*remaining)};
    const RecordingClipTimeline sanitized = next.sanitized(m_sourceDuration);
    if (sanitized.segments.empty()) return;
    const double t = std::min(sanitized.duration(), range->lower);
    const auto under = sanitized.location(t);
    // At the very end the clip "under" t is the last one.
    const foundation::Uuid selecting = under ? under->segmentID : sanitized.segments.back().id;
    applyClipTimeline(std::move(next), selecting, "Delete Clip", std::nullopt, t);
}

void RecordingStudioModel::trimClip(const RecordingClipSegment& segment) {
    const auto index = indexOf(m_clipTimeline, segment.id);
    if (!index || m_clipTimeline.segments[*index] == segment) return;
    RecordingClipTimeline next = m_clipTimeline;
    next.segments[*index] = segment;
    const RecordingClipTimeline sanitized = next.sanitized(m_sourceDuration);
    const auto range = sanitized.editorRange(segment.id);
    const double preview = range ? range->lower : m_currentTime;
    applyClipTimeline(std::move(next), segment.id, "Trim Clip", preview, std::min(sanitized.duration(), m_currentTime));
}

void RecordingStudioModel::setClipSpeed(double speed, const foundation::Uuid& segmentID) {
    const auto index = indexOf(m_clipTimeline, segmentID);
    if (!index || !std::isfinite(speed)) return;
    const double s = std::clamp(speed, RecordingClipTimeline::minimumSpeed, RecordingClipTimeline::maximumSpeed);
    if (std::abs(s - m_clipTimeline.segments[*index].speed) <= kSameSpeed) return;
    RecordingClipTimeline next = m_clipTimeline;
    next.segments[*index].speed = s;
    const double length = next.sanitized(m_sourceDuration).duration();
    applyClipTimeline(std::move(next), segmentID, "Change Clip Speed", std::nullopt, std::min(length, m_currentTime));
}

std::optional<RecordingClipTransition> RecordingStudioModel::transition(const foundation::Uuid& after) const {
    const auto index = indexOf(m_clipTimeline, after);
    return index ? m_clipTimeline.segments[*index].transitionOut : std::nullopt;
}

bool RecordingStudioModel::canTransition(const foundation::Uuid& after) const {
    const auto index = indexOf(m_clipTimeline, after);
    return index && *index + 1 < m_clipTimeline.segments.size();
}

std::optional<double> RecordingStudioModel::effectiveTransitionDuration(const foundation::Uuid& after) const {
    const auto index = indexOf(m_clipTimeline, after);
    return index ? m_clipTimeline.effectiveTransitionDuration(*index) : std::nullopt;
}

void RecordingStudioModel::setTransition(std::optional<RecordingClipTransition::Kind> kind, double duration,
                                         const foundation::Uuid& after) {
    if (!canTransition(after) || !std::isfinite(duration)) return;
    const std::size_t index = *indexOf(m_clipTimeline, after);
    const std::optional<RecordingClipTransition>& current = m_clipTimeline.segments[index].transitionOut;
    if (!current && !kind) return;
    if (current && kind && current->kind == *kind && current->duration == duration) return;
    RecordingClipTimeline next = m_clipTimeline;
    next.segments[index].transitionOut =
        kind ? std::optional(RecordingClipTransition{*kind, duration}) : std::nullopt;
    applyClipTimeline(std::move(next), after, kind ? "Change Transition" : "Remove Transition", std::nullopt,
                      m_currentTime);
}

void RecordingStudioModel::resetClips() {
    RecordingClipTimeline whole = RecordingClipTimeline::wholeSource(m_sourceDuration);
    if (whole.segments.empty()) return;
    const foundation::Uuid id = whole.segments.front().id;
    applyClipTimeline(std::move(whole), id, "Reset Clips", std::nullopt, 0);
}

// --- Crossfade stills ------------------------------------------------------------------------

// Keeps one still per crossfade cut (the outgoing clip's frame just before its source end) and
// renders the missing ones off the main thread; the still of a cut that is gone is dropped.
// Only a crossfade draws a still, and keyed by the source end a still outlives edits that
// renumber the cuts, so moving one clip decodes no other frame again.
void RecordingStudioModel::refreshTransitionStills() {
    std::vector<double> ends;
    for (const auto& window : m_clipTimeline.transitionWindows()) {
        if (window.kind == RecordingClipTransition::Kind::crossfade) ends.push_back(window.outgoingSourceEnd);
    }
    std::map<int, QImage> kept;
    for (const double end : ends) {
        if (const auto found = m_transitionStills.find(stillKey(end)); found != m_transitionStills.end()) {
            kept.insert(*found);
        }
    }
    if (kept.size() != m_transitionStills.size()) {
        m_transitionStills = std::move(kept);
        notify(StudioProperty::transitionStills);
    }
    std::vector<double> missing;
    for (const double end : ends) {
        if (!m_transitionStills.contains(stillKey(end))) missing.push_back(end);
    }
    if (missing.empty() || !m_screenAsset || !m_services.reader) return;
    const foundation::CancellationToken token = m_transitionStillTask.next();
    const platform::MovieReader& reader = *m_services.reader;
    const std::filesystem::path movie = m_screenAsset->asset.file;
    for (const double end : missing) {
        const double at = std::max(0.0, end - kStillLead);
        const foundation::BackgroundTask task{m_services.mediaQueue, m_services.poster, m_lifetime.handle(), token};
        foundation::runOffMain(
            task,
            [&reader, movie, at]() -> std::optional<QImage> {
                platform::FrameDecoderOptions options;
                options.startTime = std::max(0.0, at - kStillTolerance);
                auto decoder = reader.openFrameDecoder(movie, options);
                if (!decoder) return std::nullopt;
                std::optional<QImage> last;
                for (;;) {
                    auto frame = (*decoder)->nextFrame();
                    if (!frame || !*frame || (*frame)->presentationTime > at + 1e-6) break;
                    last = std::move((*frame)->image);
                }
                return last;
            },
            [this, end](std::optional<QImage> still) {
                if (!still || still->isNull()) return;
                m_transitionStills.insert_or_assign(stillKey(end), std::move(*still));
                notify(StudioProperty::transitionStills);
            });
    }
}

std::optional<RecordingStudioModel::TransitionStill> RecordingStudioModel::transitionStill(double editorTime) const {
    const auto window = m_clipTimeline.transitionWindow(editorTime);
    if (!window || window->kind != RecordingClipTransition::Kind::crossfade) return std::nullopt;
    const double weight = window->crossfadeOutgoingWeight(editorTime);
    if (weight <= kLeastOutgoingWeight) return std::nullopt;
    const auto found = m_transitionStills.find(stillKey(window->outgoingSourceEnd));
    if (found == m_transitionStills.end()) return std::nullopt;
    return TransitionStill{&found->second, weight};
}

// --- Reframing focus -------------------------------------------------------------------------

std::shared_ptr<const recorder::PointerTimeline> RecordingStudioModel::resolveReframeFocus() {
    if (m_reframeFocusResolved) return m_reframeFocusTimeline;
    write(StudioProperty::reframeFocusResolved, m_reframeFocusResolved, true);
    m_reframeFocusTimeline.reset();
    if (m_manifest && m_manifest->pointerSynthesized.value_or(false)) {
        m_reframeFocusTimeline = m_pointerTimeline;
        notify(StudioProperty::reframeFocusTimeline);
    } else if (auto focus = makeFocusPointerTimeline(m_clipTimeline)) {
        m_reframeFocusTimeline = std::move(focus);
        ++m_reframeFocusBuilds;
        notify(StudioProperty::reframeFocusTimeline);
    }
    return m_reframeFocusTimeline;
}

void RecordingStudioModel::stepToClipBoundary(bool forward) {
    // The clips' starts in editor time; a speed below 0.25 counts as 0.25 here.
    std::vector<double> starts;
    double total = 0;
    for (const RecordingClipSegment& segment : m_clipTimeline.segments) {
        starts.push_back(total);
        total += std::max(segment.sourceEnd - segment.sourceStart, 0.0) / std::max(segment.speed, 0.25);
    }
    constexpr double kTolerance = 0.01;
    const double t = m_currentTime;
    double target = forward ? m_duration : 0.0;
    if (forward) {
        const auto next = std::ranges::find_if(starts, [t](double start) { return start > t + kTolerance; });
        if (next != starts.end()) target = *next;
    } else {
        for (const double start : starts)
            if (start < t - kTolerance) target = start;
    }
    pause();
    seek(target);
    if (const auto location = m_clipTimeline.location(target)) selectClip(location->segmentID);
}

}  // namespace studio
