#pragma once

#include <array>
#include <functional>
#include <optional>

#include <QPointer>
#include <QWidget>

#include "studio/model/StudioProperty.h"
#include "studio/timeline/StudioTimelineEditorState.h"
#include "studio/timeline/view/StudioTimelineLane.h"
#include "studio/timeline/view/StudioAnnotationLaneLayout.h"
#include "ui/Motion.h"

class QScrollBar;

namespace studio {

class StudioExportPartBand;

class RecordingClipTimelineControl;
class RecordingStudioModel;
class RecordingTimelineThumbnailStore;
class RecordingTimelineWaveformStore;
class StudioLaneHeader;
class StudioTimelinePlayhead;
class StudioTimelineRuler;
class StudioTimelineToolbar;

// The lanes below the clip strip, in their order from the top.
enum class StudioTimelineLaneKind { zooms, cameraMoments, annotations, music };

// The lower panel of the Studio window: the toolbar row over the timeline of the recording. The
// timeline shows, top to bottom, the ruler, the clip strip and the lanes for zooms, camera
// moments, annotations and music, each named by a header on the left; the playhead runs over
// all of them. It zooms horizontally (around the playhead or the pointer), scrolls, and follows
// the playhead while playing. The zoom and the scroll offset live here only, starting at 1 and
// 0 every time. It reads the model and changes it only through its operations. Main thread.
//
// The lanes below the clip strip are widgets of their own, installed with `setLane`: the
// editor shows each one while the model has something for it (zooms, camera moments with a
// camera movie, annotations, music that is heard), sizes it to the content width and its
// height, scrolls it with the clip strip and hands it the geometry whenever the zoom, the width
// or the scroll changes. An overlay (the export part band) lies over the ruler and the lanes
// and is handed the same geometry.
class StudioTimelineEditor final : public QWidget {
    Q_OBJECT

public:
    // The layout's fixed sizes.
    static constexpr int sidePadding = 14;
    static constexpr int topPadding = 6;
    static constexpr int bottomPadding = 8;
    static constexpr int headerWidth = 40;
    static constexpr int headerGap = 8;
    static constexpr int rulerTop = 18;
    static constexpr int rulerHeight = 18;
    static constexpr int laneSpacing = 6;
    static constexpr int clipLaneHeight = 54;
    static constexpr int laneHeight = 40;
    static constexpr int trailingSpace = 8;
    // The lanes build blocks this far beyond either edge of the view; the thumbnails keep
    // their level of detail this long after a zoom step.
    static constexpr double thumbnailHold = 0.22;
    // The zoom and camera lanes come and go on this spring (at once under reduce motion).
    static constexpr ui::SpringCurve laneSpring{0.22, 0.85, 0.0};

    // `model` outlives the editor; `chooseImage` asks for the picture of an image annotation.
    StudioTimelineEditor(RecordingStudioModel& model, std::function<void()> chooseImage, QWidget* parent = nullptr);
    ~StudioTimelineEditor() override;

    // Installs the lane of `kind` (the editor takes it over; null removes it).
    void setLane(StudioTimelineLaneKind kind, StudioTimelineLane* lane);
    [[nodiscard]] StudioTimelineLane* lane(StudioTimelineLaneKind kind) const;
    // The annotation lane's rows, told whenever the annotations or the cuts change.
    void setAnnotationLayoutObserver(std::function<void(const StudioAnnotationLaneLayout&)> observer);
    // A view laid over the ruler and the lanes in viewport coordinates (the editor takes it over).
    void setOverlay(StudioExportPartBand* overlay);
    // The filmstrip and waveform the clip strip draws from (either may be null).
    void setCaches(RecordingTimelineThumbnailStore* thumbnails, RecordingTimelineWaveformStore* waveform);

    // --- Zoom and scroll
    [[nodiscard]] const StudioTimelineEditorState& viewState() const { return m_state; }
    [[nodiscard]] double zoom() const { return m_state.zoom; }
    [[nodiscard]] double scrollX() const { return m_state.scrollX; }
    [[nodiscard]] StudioTimelineScale scale() const;
    [[nodiscard]] double maxZoom() const { return scale().maxZoom(); }
    void clampZoom();
    void zoomTimeline(double factor, std::optional<double> anchor);
    [[nodiscard]] double zoomAnchorTime() const;
    void fitTimeline();
    void revealPlayhead(double time);
    // Scrolls the lanes as the user does, to a content offset.
    void scrollTo(double offset);
    [[nodiscard]] StudioTimelineEditorState::Range visibleRange() const { return m_state.visibleRange(duration()); }

    // --- What it shows
    [[nodiscard]] bool isLaneShown(StudioTimelineLaneKind kind) const;
    // How far the lane's row is open now: 0 gone … 1 at its full height. Only the zoom and
    // camera lanes open and close gradually.
    [[nodiscard]] double lanePresence(StudioTimelineLaneKind kind) const;
    [[nodiscard]] bool areLanesMoving() const;
    [[nodiscard]] double laneHeightFor(StudioTimelineLaneKind kind) const;
    [[nodiscard]] const StudioAnnotationLaneLayout& annotationLayout() const { return m_annotationLayout; }
    // The whole editor's height for the lanes shown now.
    [[nodiscard]] int preferredHeight() const;
    // The most the editor may take, so the preview keeps its size on a small screen: the lanes
    // below the clip strip then scroll up and down. None: the editor shows every lane whole.
    void setHeightLimit(std::optional<int> limit);
    // The least the editor takes under a limit: the toolbar, the ruler, the clip strip and the two
    // lanes below it (the first row of a taller annotation lane), with a glimpse of what lies
    // below them when there is more.
    [[nodiscard]] int leastHeight() const;
    [[nodiscard]] int scrollY() const { return m_scrollY; }
    [[nodiscard]] QScrollBar* verticalScrollBar() const { return m_verticalScrollBar; }
    // Scrolls the lanes up or down to a content offset.
    void scrollLanesTo(int offset);
    [[nodiscard]] StudioTimelineToolbar* toolbar() const { return m_toolbar; }
    [[nodiscard]] RecordingClipTimelineControl* clipLane() const { return m_clipLane; }
    [[nodiscard]] StudioTimelineRuler* ruler() const { return m_ruler; }
    [[nodiscard]] StudioTimelinePlayhead* playhead() const { return m_playhead; }
    [[nodiscard]] QScrollBar* scrollBar() const { return m_scrollBar; }
    // The lanes area: the ruler, then the scrolling lanes.
    [[nodiscard]] QWidget* lanesArea() const { return m_lanesArea; }
    [[nodiscard]] QWidget* laneContent() const { return m_content; }
    [[nodiscard]] StudioLaneHeader* header(std::optional<StudioTimelineLaneKind> kind) const;

    QSize sizeHint() const override;
    // As wide as the toolbar's controls need side by side.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Lane {
        QPointer<StudioTimelineLane> view;
        QWidget* background = nullptr;  // the row's backdrop under the lane
        StudioLaneHeader* header = nullptr;
        ui::SpringValue presence;
    };

    [[nodiscard]] double duration() const;
    void modelChanged(StudioProperty property);
    void refreshClipLane();
    void refreshLanes();
    void relayout();
    // After the zoom or the offset changed: the content, the scroll bar and every view.
    void applyView();
    void refreshPlayhead();
    void wheel(QWheelEvent* event);
    [[nodiscard]] int layerHeight() const;
    // The part of the lanes on show: all of them unless a limit holds the editor lower.
    [[nodiscard]] int visibleLayerHeight() const;
    // Whether the lane's row takes room: shown, or still closing.
    [[nodiscard]] bool isLanePlaced(StudioTimelineLaneKind kind) const;
    // The room the lane's row takes now, the spacing above it included.
    [[nodiscard]] int laneRowStep(StudioTimelineLaneKind kind) const;
    bool stepLanes(double seconds);

    RecordingStudioModel& m_model;
    StudioTimelineEditorState m_state;
    StudioAnnotationLaneLayout m_annotationLayout;
    std::function<void(const StudioAnnotationLaneLayout&)> m_annotationObserver;
    StudioTimelineToolbar* m_toolbar = nullptr;
    StudioLaneHeader* m_clipHeader = nullptr;
    QWidget* m_lanesArea = nullptr;
    StudioTimelineRuler* m_ruler = nullptr;
    QWidget* m_viewport = nullptr;
    QWidget* m_content = nullptr;
    RecordingClipTimelineControl* m_clipLane = nullptr;
    QScrollBar* m_scrollBar = nullptr;
    QScrollBar* m_verticalScrollBar = nullptr;
    QWidget* m_headerColumn = nullptr;  // clips the lane headers to the visible rows
    std::optional<int> m_heightLimit;
    int m_scrollY = 0;
    StudioTimelinePlayhead* m_playhead = nullptr;
    QPointer<StudioExportPartBand> m_overlay;
    std::array<Lane, 4> m_lanes;
    RecordingTimelineThumbnailStore* m_thumbnails = nullptr;
    RecordingTimelineWaveformStore* m_waveform = nullptr;
    bool m_applyingScrollBar = false;
    ui::MotionTicker* m_laneTicker = nullptr;
};

}  // namespace studio
