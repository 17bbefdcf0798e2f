#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include "foundation/Uuid.h"
#include "studio/document/RecordingClipTimeline.h"

namespace studio {

// What the clip strip asks of its host. Each is optional; a missing one is skipped and the
// gesture otherwise behaves the same. Called on the main thread, from the event that causes it.
struct RecordingClipTimelineCallbacks {
    std::function<void(const foundation::Uuid&)> selectionDidChange;
    std::function<void(double)> playheadDidChange;
    std::function<void(std::optional<double>)> hoverTimeDidChange;
    std::function<void(double)> splitRequested;
    std::function<void(const foundation::Uuid&)> joinRequested;
    std::function<void()> endSplitModeRequested;
    std::function<void()> deleteRequested;
    std::function<void(const RecordingClipSegment&)> trimDidCommit;
    std::function<void(double factor, double editorTime)> zoomRequested;
};

// What the host hands the strip on every update.
struct RecordingClipTimelineHostState {
    RecordingClipTimeline timeline;
    double sourceDuration = 0;
    std::optional<foundation::Uuid> selectedClipID;
    double playheadTime = 0;
    bool isSplitMode = false;
    std::map<foundation::Uuid, std::string> cameraLabels;
};

// The clip strip without its widget: state, geometry, hover and the pointer, key and menu
// decisions, in the strip's own points (y downward). The whole timeline spans the content
// rectangle; zooming is the host's business. Plain logic for the main thread.
class RecordingClipTimelineControlModel {
public:
    enum class Edge { leading, trailing };
    struct EdgeHit {
        foundation::Uuid clipID;
        Edge edge = Edge::leading;
        bool operator==(const EdgeHit&) const = default;
    };
    struct DragTarget {
        enum class Kind { trim, scrub };
        Kind kind = Kind::scrub;
        foundation::Uuid clipID;
        Edge edge = Edge::leading;
    };
    struct ActiveTrim {
        foundation::Uuid clipID;
        Edge edge;
        const RecordingClipTimeline* startTimeline;
        const RecordingClipSegment* startClip;
    };
    struct SelectionGeometry {
        QRectF clip;
        QRectF outline;
        double outlineRadius = 0;
    };
    struct JoinButton {
        foundation::Uuid clipID;
        QRectF rect;
    };
    struct TransitionBadge {
        foundation::Uuid clipID;
        RecordingClipTransition::Kind kind;
        QRectF rect;
    };
    struct SplitHint {
        double x = 0;
        QRectF pill;
        QRectF clip;
    };
    enum class Cursor { crosshair, resizeHorizontal, pointingHand };
    // What a hover update asks of the widget.
    struct HoverOutcome {
        bool redrawAll = false;
        std::vector<QRectF> redrawAreas;
        Cursor cursor = Cursor::crosshair;
    };
    enum class Key { escape, c, backspace, forwardDelete, other };

    static constexpr double edgeReach = 12;
    static constexpr double hoverInterval = 1.0 / 60.0;

    RecordingClipTimelineCallbacks callbacks;

    void setSize(QSizeF size) { m_size = size; }
    [[nodiscard]] QSizeF size() const { return m_size; }
    // Takes the host's values; its timeline only while no drag runs. True when split mode changed.
    bool update(const RecordingClipTimelineHostState& state);

    // State.
    [[nodiscard]] const RecordingClipTimeline& timeline() const { return m_timeline; }
    [[nodiscard]] double sourceDuration() const { return m_sourceDuration; }
    [[nodiscard]] const std::optional<foundation::Uuid>& selectedClipID() const { return m_selectedClipID; }
    [[nodiscard]] double playheadTime() const { return m_playheadTime; }
    [[nodiscard]] bool isSplitMode() const { return m_isSplitMode; }
    [[nodiscard]] const std::map<foundation::Uuid, std::string>& cameraLabels() const { return m_cameraLabels; }
    [[nodiscard]] std::optional<double> hoverTime() const { return m_hoverTime; }
    [[nodiscard]] const std::optional<foundation::Uuid>& hoveredClipID() const { return m_hoveredClipID; }
    [[nodiscard]] const std::optional<EdgeHit>& hoveredEdge() const { return m_hoveredEdge; }
    [[nodiscard]] const std::optional<foundation::Uuid>& hoveredJoinClipID() const { return m_hoveredJoinClipID; }
    [[nodiscard]] const std::set<foundation::Uuid>& nearJoinClipIDs() const { return m_nearJoinClipIDs; }
    [[nodiscard]] bool isOverSplitButton() const { return m_isOverSplitButton; }
    [[nodiscard]] const std::optional<DragTarget>& dragTarget() const { return m_dragTarget; }

    // Geometry, recomputed from the state on every call.
    [[nodiscard]] QRectF contentRect() const;
    [[nodiscard]] std::optional<ActiveTrim> activeTrim() const;
    [[nodiscard]] const RecordingClipTimeline& layoutTimeline() const;
    [[nodiscard]] double xPosition(double editorTime) const;
    [[nodiscard]] double editorTime(double x) const;
    [[nodiscard]] std::optional<QRectF> baseClipRect(const foundation::Uuid& id) const;
    [[nodiscard]] std::optional<QRectF> clipRect(const foundation::Uuid& id) const;
    [[nodiscard]] static double clipCornerRadius(const QRectF& rect);
    [[nodiscard]] std::optional<SelectionGeometry> selectionGeometry() const;
    [[nodiscard]] bool isEdgeEmphasized(Edge edge, const foundation::Uuid& clipID) const;
    [[nodiscard]] std::optional<EdgeHit> edgeHit(double x) const;
    [[nodiscard]] std::vector<JoinButton> joinButtonRects() const;
    [[nodiscard]] std::vector<TransitionBadge> transitionBadges() const;
    [[nodiscard]] std::optional<SplitHint> splitHint() const;
    [[nodiscard]] static QRectF splitArea(const SplitHint& hint);

    // Hover; `timestamp` in seconds of event time.
    HoverOutcome updateHover(QPointF p, double timestamp, bool entered);
    // True when something was cleared (redraw all).
    bool clearHover();

    // Pointer. press() answers whether the strip takes the keyboard focus.
    bool press(QPointF p);
    void drag(QPointF p);
    HoverOutcome release(QPointF p, double timestamp);
    // Ctrl-scroll: `dy` already in points (lines × 16). False: pass the event on.
    bool zoomScroll(double dy, double x, bool zoomModifier);
    void pinch(double magnification, double x);
    // True when the key was taken. `userModifiers`: Shift, Ctrl, Alt or Super held.
    bool key(Key key, bool userModifiers);
    // A menu for the point: whether "Delete" is enabled; none when no menu is offered.
    struct ContextMenu {
        bool deleteEnabled = false;
    };
    std::optional<ContextMenu> contextMenu(QPointF p);
    void splitFromContextMenu();
    void deleteFromContextMenu();

    // "42.3s · 1×", "1:15.5 · 2× · Wide": the clip's editor length, speed and camera label.
    [[nodiscard]] static std::string clipLabel(double editorLength, double speed, const std::string* cameraLabel);

private:
    void select(const foundation::Uuid& id);
    void applyTrimDrag(const foundation::Uuid& clipID, Edge edge, double x);
    [[nodiscard]] const RecordingClipSegment* segment(const RecordingClipTimeline& timeline,
                                                      const foundation::Uuid& id) const;

    QSizeF m_size;
    RecordingClipTimeline m_timeline;
    double m_sourceDuration = 0;
    std::optional<foundation::Uuid> m_selectedClipID;
    std::map<foundation::Uuid, std::string> m_cameraLabels;
    double m_playheadTime = 0;
    bool m_isSplitMode = false;
    std::optional<double> m_hoverTime;
    std::optional<foundation::Uuid> m_hoveredClipID;
    std::optional<EdgeHit> m_hoveredEdge;
    std::optional<DragTarget> m_dragTarget;
    std::optional<QPointF> m_dragStartPoint;
    std::optional<RecordingClipTimeline> m_dragStartTimeline;
    std::optional<RecordingClipSegment> m_dragStartClip;
    std::optional<double> m_contextTime;
    std::optional<foundation::Uuid> m_contextClipID;
    double m_lastHoverCallbackTimestamp = 0;
    bool m_hoverReported = false;
    std::optional<foundation::Uuid> m_hoveredJoinClipID;
    bool m_isOverSplitButton = false;
    std::optional<QRectF> m_lastSplitHintRect;
    std::set<foundation::Uuid> m_nearJoinClipIDs;
};

}  // namespace studio
