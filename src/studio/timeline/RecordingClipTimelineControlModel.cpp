#include "studio/timeline/RecordingClipTimelineControlModel.h"
#include "studio/timeline/StudioTimelineScale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace studio {

namespace {

QRectF grown(const QRectF& r, double by) { return r.adjusted(-by, -by, by, by); }

}  // namespace

bool RecordingClipTimelineControlModel::update(const RecordingClipTimelineHostState& state)
{
    const bool splitChanged = state.isSplitMode != m_isSplitMode;
    m_isSplitMode = state.isSplitMode;
    m_cameraLabels = state.cameraLabels;
    if (!m_dragTarget) m_timeline = state.timeline;
    m_sourceDuration = state.sourceDuration;
    m_selectedClipID = state.selectedClipID;
    const double duration = std::max(state.timeline.duration(), 0.0);
    const double playhead = std::isnan(state.playheadTime) ? 0.0 : state.playheadTime;
    m_playheadTime = std::min(std::max(playhead, 0.0), duration);
    return splitChanged;
}

const RecordingClipSegment* RecordingClipTimelineControlModel::segment(const RecordingClipTimeline& timeline,
                                                                      const foundation::Uuid& id) const
{
    for (const auto& s : timeline.segments)
        if (s.id == id) return &s;
    return nullptr;
}

QRectF RecordingClipTimelineControlModel::contentRect() const
{
    return QRectF(QPointF(0, 0), m_size).adjusted(0.5, 0.5, -0.5, -0.5);
}

std::optional<RecordingClipTimelineControlModel::ActiveTrim> RecordingClipTimelineControlModel::activeTrim() const
{
    if (!m_dragTarget || m_dragTarget->kind != DragTarget::Kind::trim || !m_dragStartTimeline || !m_dragStartClip)
        return std::nullopt;
    return ActiveTrim{m_dragTarget->clipID, m_dragTarget->edge, &*m_dragStartTimeline, &*m_dragStartClip};
}

const RecordingClipTimeline& RecordingClipTimelineControlModel::layoutTimeline() const
{
    if (const auto trim = activeTrim()) return *trim->startTimeline;
    return m_timeline;
}

double RecordingClipTimelineControlModel::xPosition(double t) const
{
    const QRectF r = contentRect();
    const double d = layoutTimeline().duration();
    if (d <= 0) return r.left();
    return r.left() + r.width() * std::clamp(t / d, 0.0, 1.0);
}

double RecordingClipTimelineControlModel::editorTime(double x) const
{
    const QRectF r = contentRect();
    const double d = m_timeline.duration();
    if (d <= 0 || r.width() <= 0) return 0;
    return std::clamp((x - r.left()) / r.width(), 0.0, 1.0) * d;
}

std::optional<QRectF> RecordingClipTimelineControlModel::baseClipRect(const foundation::Uuid& id) const
{
    const RecordingClipTimeline& layout = layoutTimeline();
    if (!segment(layout, id) || layout.duration() <= 0) return std::nullopt;
    const auto range = layout.editorRange(id);
    if (!range) return std::nullopt;
    const QRectF r = contentRect();
    const double x0 = xPosition(range->lower);
    const double x1 = xPosition(range->upper);
    return QRectF(x0 + 2, r.top() + 2, std::max(x1 - x0 - 4, 1.0), r.height() - 4);
}

std::optional<QRectF> RecordingClipTimelineControlModel::clipRect(const foundation::Uuid& id) const
{
    auto base = baseClipRect(id);
    if (!base) return std::nullopt;
    const auto trim = activeTrim();
    const RecordingClipSegment* live = segment(m_timeline, id);
    if (!trim || trim->clipID != id || !live) return base;
    const double s = contentRect().width() / std::max(trim->startTimeline->duration(), 0.000001);
    const RecordingClipSegment& start = *trim->startClip;
    if (trim->edge == Edge::trailing) {
        const double delta = (live->sourceEnd - start.sourceEnd) / start.speed;
        base->setWidth(std::max(base->width() + s * delta, 1.0));
    } else {
        const double delta = (live->sourceStart - start.sourceStart) / start.speed;
        const double width = std::max(base->width() - s * delta, 1.0);
        base->moveLeft(base->left() + s * delta);
        base->setWidth(width);
    }
    return base;
}

double RecordingClipTimelineControlModel::clipCornerRadius(const QRectF& rect)
{
    return std::min({12.0, rect.width() / 2, rect.height() / 2});
}

std::optional<RecordingClipTimelineControlModel::SelectionGeometry>
RecordingClipTimelineControlModel::selectionGeometry() const
{
    if (!m_selectedClipID) return std::nullopt;
    const auto c = clipRect(*m_selectedClipID);
    if (!c || c->width() <= 1) return std::nullopt;
    const QRectF o = grown(*c, 2.5);
    return SelectionGeometry{*c, o, std::min({clipCornerRadius(*c) + 2.5, o.width() / 2, o.height() / 2})};
}

bool RecordingClipTimelineControlModel::isEdgeEmphasized(Edge edge, const foundation::Uuid& clipID) const
{
    if (m_dragTarget && m_dragTarget->kind == DragTarget::Kind::trim)
        return m_dragTarget->clipID == clipID && m_dragTarget->edge == edge;
    return m_hoveredEdge && m_hoveredEdge->clipID == clipID && m_hoveredEdge->edge == edge;
}

std::optional<RecordingClipTimelineControlModel::EdgeHit> RecordingClipTimelineControlModel::edgeHit(double x) const
{
    struct Candidate {
        EdgeHit hit;
        double distance;
        bool selected;
    };
    std::vector<Candidate> candidates;
    for (const auto& s : m_timeline.segments) {
        const auto r = clipRect(s.id);
        if (!r) continue;
        const bool selected = m_selectedClipID == s.id;
        for (const auto& [edge, at] : {std::pair{Edge::leading, r->left()}, std::pair{Edge::trailing, r->right()}}) {
            const double distance = std::abs(x - at);
            if (distance <= edgeReach) candidates.push_back({{s.id, edge}, distance, selected});
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.selected != b.selected) return a.selected;
        return a.distance < b.distance;
    });
    if (candidates.empty()) return std::nullopt;
    return candidates.front().hit;
}

std::vector<RecordingClipTimelineControlModel::JoinButton> RecordingClipTimelineControlModel::joinButtonRects() const
{
    std::vector<JoinButton> buttons;
    if (activeTrim()) return buttons;
    const auto& segments = m_timeline.segments;
    for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
        const auto& a = segments[i];
        const auto& b = segments[i + 1];
        if (std::abs(a.sourceEnd - b.sourceStart) >= 0.0005) continue;
        const auto ra = clipRect(a.id);
        const auto rb = clipRect(b.id);
        if (!ra || !rb) continue;
        const double m = (ra->right() + rb->left()) / 2;
        buttons.push_back({a.id, QRectF(m - 9, ra->center().y() - 3, 18, 18)});
    }
    return buttons;
}

std::vector<RecordingClipTimelineControlModel::TransitionBadge>
RecordingClipTimelineControlModel::transitionBadges() const
{
    std::vector<TransitionBadge> badges;
    if (activeTrim()) return badges;
    double end = 0;
    const QRectF r = contentRect();
    for (std::size_t i = 0; i < m_timeline.segments.size(); ++i) {
        const auto& s = m_timeline.segments[i];
        end += s.editorLength();
        if (!s.transitionOut || !m_timeline.effectiveTransitionDuration(i)) continue;
        const double x = xPosition(end);
        badges.push_back({s.id, s.transitionOut->kind, QRectF(x - 8, r.top() + 5, 16, 16)});
    }
    return badges;
}

std::optional<RecordingClipTimelineControlModel::SplitHint> RecordingClipTimelineControlModel::splitHint() const
{
    if (!m_isSplitMode || m_dragTarget || !m_hoverTime || !m_hoveredClipID) return std::nullopt;
    const auto c = clipRect(*m_hoveredClipID);
    if (!c) return std::nullopt;
    const double x = xPosition(*m_hoverTime);
    if (!(c->left() + 18 < x && x < c->right() - 18)) return std::nullopt;
    const double pillX = std::min(std::max(x - 39, c->left() + 4), c->right() - 82);
    return SplitHint{x, QRectF(pillX, c->top() + 4, 78, 20), *c};
}

QRectF RecordingClipTimelineControlModel::splitArea(const SplitHint& hint)
{
    return grown(hint.pill.united(QRectF(hint.x - 2, hint.clip.top(), 4, hint.clip.height())), 6);
}

RecordingClipTimelineControlModel::HoverOutcome RecordingClipTimelineControlModel::updateHover(QPointF p,
                                                                                              double timestamp,
                                                                                              bool entered)
{
    HoverOutcome outcome;
    const auto cursor = [&] {
        if (m_hoveredJoinClipID || m_isOverSplitButton) return Cursor::pointingHand;
        return m_hoveredEdge ? Cursor::resizeHorizontal : Cursor::crosshair;
    };
    if (m_dragTarget || m_timeline.duration() <= 0) {
        outcome.cursor = cursor();
        return outcome;
    }
    if (!contentRect().contains(p)) {
        outcome.redrawAll = clearHover();
        outcome.cursor = cursor();
        return outcome;
    }
    const auto oldClip = m_hoveredClipID;
    const auto oldEdge = m_hoveredEdge;
    const auto oldJoin = m_hoveredJoinClipID;
    const bool oldOverSplit = m_isOverSplitButton;
    const auto oldNear = m_nearJoinClipIDs;

    const double t = editorTime(p.x());
    m_hoverTime = t;
    const auto location = m_timeline.location(t);
    m_hoveredClipID = location ? std::optional(location->segmentID) : std::nullopt;
    m_hoveredJoinClipID.reset();
    m_nearJoinClipIDs.clear();
    for (const auto& button : joinButtonRects()) {
        if (!m_hoveredJoinClipID && grown(button.rect, 3).contains(p)) m_hoveredJoinClipID = button.clipID;
        if (std::abs(button.rect.center().x() - p.x()) < 60) m_nearJoinClipIDs.insert(button.clipID);
    }
    m_hoveredEdge = !m_isSplitMode && !m_hoveredJoinClipID ? edgeHit(p.x()) : std::nullopt;
    const auto hint = splitHint();
    m_isOverSplitButton = !m_hoveredJoinClipID && hint && hint->pill.contains(p);
    outcome.cursor = cursor();

    if (entered || !m_hoverReported || timestamp - m_lastHoverCallbackTimestamp >= hoverInterval) {
        m_lastHoverCallbackTimestamp = timestamp;
        m_hoverReported = true;
        if (callbacks.hoverTimeDidChange) callbacks.hoverTimeDidChange(t);
    }
    const bool changed = oldClip != m_hoveredClipID || oldEdge != m_hoveredEdge || oldJoin != m_hoveredJoinClipID ||
                         oldOverSplit != m_isOverSplitButton || oldNear != m_nearJoinClipIDs;
    if (changed || entered) {
        outcome.redrawAll = true;
        m_lastSplitHintRect = hint ? std::optional(splitArea(*hint)) : std::nullopt;
    } else if (m_isSplitMode) {
        const std::optional<QRectF> area = hint ? std::optional(splitArea(*hint)) : std::nullopt;
        if (m_lastSplitHintRect) outcome.redrawAreas.push_back(*m_lastSplitHintRect);
        if (area) outcome.redrawAreas.push_back(*area);
        m_lastSplitHintRect = area;
    }
    return outcome;
}

bool RecordingClipTimelineControlModel::clearHover()
{
    if (!m_hoverTime && !m_hoveredClipID && !m_hoveredEdge) return false;
    m_hoverTime.reset();
    m_hoveredClipID.reset();
    m_hoveredEdge.reset();
    m_hoveredJoinClipID.reset();
    m_nearJoinClipIDs.clear();
    m_isOverSplitButton = false;
    if (callbacks.hoverTimeDidChange) callbacks.hoverTimeDidChange(std::nullopt);
    return true;
}

void RecordingClipTimelineControlModel::select(const foundation::Uuid& id)
{
    if (m_selectedClipID == id) return;
    m_selectedClipID = id;
    if (callbacks.selectionDidChange) callbacks.selectionDidChange(id);
}

bool RecordingClipTimelineControlModel::press(QPointF p)
{
    if (m_timeline.duration() <= 0) return false;
    if (!contentRect().contains(p)) return true;
    for (const auto& button : joinButtonRects()) {
        if (!grown(button.rect, 3).contains(p)) continue;
        if (callbacks.joinRequested) callbacks.joinRequested(button.clipID);
        m_hoveredJoinClipID.reset();
        return true;
    }
    if (const auto hint = splitHint(); hint && m_hoverTime) {
        if (hint->clip.adjusted(0, -2, 0, 2).contains(p)) {
            if (callbacks.splitRequested) callbacks.splitRequested(*m_hoverTime);
            m_isOverSplitButton = false;
            return true;
        }
    }
    for (const auto& badge : transitionBadges()) {
        if (!grown(badge.rect, 3).contains(p)) continue;
        select(badge.clipID);
        return true;
    }
    const double t = editorTime(p.x());
    const auto location = m_timeline.location(t);
    if (!location) return true;
    const auto hit = edgeHit(p.x());
    select(hit ? hit->clipID : location->segmentID);
    m_dragStartPoint = p;
    m_dragStartTimeline = m_timeline;
    if (hit && segment(m_timeline, hit->clipID)) {
        m_dragTarget = DragTarget{DragTarget::Kind::trim, hit->clipID, hit->edge};
        m_dragStartClip = *segment(m_timeline, hit->clipID);
    } else {
        m_dragTarget = DragTarget{DragTarget::Kind::scrub, {}, Edge::leading};
        m_playheadTime = t;
        if (callbacks.playheadDidChange) callbacks.playheadDidChange(t);
    }
    return true;
}

void RecordingClipTimelineControlModel::drag(QPointF p)
{
    if (!m_dragTarget) return;
    if (m_dragTarget->kind == DragTarget::Kind::scrub) {
        const double t = editorTime(p.x());
        m_playheadTime = t;
        if (callbacks.playheadDidChange) callbacks.playheadDidChange(t);
    } else {
        applyTrimDrag(m_dragTarget->clipID, m_dragTarget->edge, p.x());
    }
}

void RecordingClipTimelineControlModel::applyTrimDrag(const foundation::Uuid& clipID, Edge edge, double x)
{
    if (!m_dragStartPoint || !m_dragStartTimeline || !m_dragStartClip) return;
    const RecordingClipTimeline& start = *m_dragStartTimeline;
    std::size_t k = 0;
    while (k < start.segments.size() && start.segments[k].id != clipID) ++k;
    if (k == start.segments.size()) return;
    const RecordingClipSegment& c = *m_dragStartClip;
    const double f = (x - m_dragStartPoint->x()) / std::max(1.0, contentRect().width());
    const double delta = start.duration() * f * c.speed;
    const double lo = k > 0 ? start.segments[k - 1].sourceEnd : 0.0;
    const double hi = k + 1 < start.segments.size() ? start.segments[k + 1].sourceStart : m_sourceDuration;
    RecordingClipSegment trimmed = c;
    const double minimum = RecordingClipTimeline::minimumSegmentLength;
    if (edge == Edge::trailing)
        trimmed.sourceEnd = std::max(c.sourceStart + minimum, std::min(hi, c.sourceEnd + delta));
    else
        trimmed.sourceStart = std::min(c.sourceEnd - minimum, std::max(lo, c.sourceStart + delta));
    m_timeline = start;
    m_timeline.segments[k] = trimmed;
}

RecordingClipTimelineControlModel::HoverOutcome RecordingClipTimelineControlModel::release(QPointF p, double timestamp)
{
    if (m_dragTarget && m_dragTarget->kind == DragTarget::Kind::trim && m_dragStartClip) {
        const RecordingClipSegment* live = segment(m_timeline, m_dragTarget->clipID);
        if (live && !(*live == *m_dragStartClip) && callbacks.trimDidCommit) callbacks.trimDidCommit(*live);
    }
    m_dragTarget.reset();
    m_dragStartPoint.reset();
    m_dragStartTimeline.reset();
    m_dragStartClip.reset();
    HoverOutcome outcome = updateHover(p, timestamp, true);
    outcome.redrawAll = true;
    return outcome;
}

bool RecordingClipTimelineControlModel::zoomScroll(double dy, double x, bool zoomModifier)
{
    if (!zoomModifier || !callbacks.zoomRequested) return false;
    if (std::abs(dy) <= 0.001) return true;
    callbacks.zoomRequested(std::exp2(dy / 220), editorTime(x));
    return true;
}

void RecordingClipTimelineControlModel::pinch(double magnification, double x)
{
    if (magnification == 0 || !callbacks.zoomRequested) return;
    callbacks.zoomRequested(1 + magnification, editorTime(x));
}

bool RecordingClipTimelineControlModel::key(Key key, bool userModifiers)
{
    if (m_isSplitMode && key == Key::escape) {
        if (callbacks.endSplitModeRequested) callbacks.endSplitModeRequested();
        return true;
    }
    if (userModifiers) return false;
    if (key == Key::c && m_hoverTime && m_hoveredClipID) {
        if (callbacks.splitRequested) callbacks.splitRequested(*m_hoverTime);
        return true;
    }
    if (key == Key::backspace || key == Key::forwardDelete) {
        if (callbacks.deleteRequested) callbacks.deleteRequested();
        return true;
    }
    return false;
}

std::optional<RecordingClipTimelineControlModel::ContextMenu> RecordingClipTimelineControlModel::contextMenu(QPointF p)
{
    if (!contentRect().contains(p) || m_timeline.duration() <= 0) return std::nullopt;
    const double t = editorTime(p.x());
    const auto location = m_timeline.location(t);
    if (!location) return std::nullopt;
    m_contextTime = t;
    m_contextClipID = location->segmentID;
    m_selectedClipID = location->segmentID;
    if (callbacks.selectionDidChange) callbacks.selectionDidChange(location->segmentID);
    return ContextMenu{m_timeline.segments.size() >= 2};
}

void RecordingClipTimelineControlModel::splitFromContextMenu()
{
    if (m_contextTime && callbacks.splitRequested) callbacks.splitRequested(*m_contextTime);
}

void RecordingClipTimelineControlModel::deleteFromContextMenu()
{
    if (!m_contextClipID) return;
    select(*m_contextClipID);
    if (callbacks.deleteRequested) callbacks.deleteRequested();
}

std::string RecordingClipTimelineControlModel::clipLabel(double editorLength, double speed,
                                                         const std::string* cameraLabel)
{
    // A length that rounds to a whole minute or more reads as the timeline's clock does.
    std::string length;
    if (!(std::round(editorLength * 10) >= 600)) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1fs", editorLength);
        length = text;
    } else {
        length = studioTimeLabel(editorLength).toStdString();
    }
    char rate[32];
    std::snprintf(rate, sizeof rate, "%g×", speed);
    std::string label = length + " · " + rate;
    if (cameraLabel) label += " · " + *cameraLabel;
    return label;
}

}  // namespace studio
