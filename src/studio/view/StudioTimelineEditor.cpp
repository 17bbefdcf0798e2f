#include "studio/view/StudioTimelineEditor.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include "studio/audio/RecordingMusicLevel.h"
#include "studio/model/RecordingStudioModel.h"
#include "studio/timeline/RecordingTimelineThumbnailStore.h"
#include "studio/timeline/view/RecordingClipTimelineControl.h"
#include "studio/timeline/view/StudioExportPartBand.h"
#include "studio/timeline/view/StudioTimelinePlayhead.h"
#include "studio/timeline/view/StudioZoomLaneBackground.h"
#include "studio/timeline/view/StudioTimelineRuler.h"
#include "studio/view/StudioLaneHeader.h"
#include "studio/view/StudioTimelineToolbar.h"
#include "studio/view/StudioWindowTexts.h"
#include "ui/widgets/EditorChrome.h"

namespace studio {

namespace {

struct LaneDescription {
    const char* symbol;
    const char* title;
};

// Indexed by StudioTimelineLaneKind.
constexpr std::array<LaneDescription, 4> kLanes{{
    {"plus.magnifyingglass", "Zooms"},
    {"person.crop.rectangle", "Camera"},
    {"textformat", "Annotations"},
    {"music.note", "Music"},
}};

constexpr std::array kLaneOrder{StudioTimelineLaneKind::zooms, StudioTimelineLaneKind::cameraMoments,
                                StudioTimelineLaneKind::annotations, StudioTimelineLaneKind::music};

std::size_t indexOf(StudioTimelineLaneKind kind) { return static_cast<std::size_t>(kind); }

// The lanes area above the header column: the knob's room and the ruler, with their gaps.
constexpr int kLanesTop = StudioTimelineEditor::rulerTop + StudioTimelineEditor::rulerHeight +
                          StudioTimelineEditor::laneSpacing;
constexpr int kScrollBarHeight = 10;
// Under a height limit, this many lanes below the clip strip still show whole.
constexpr int kLanesKeptWhole = 2;
// A wheel's notch (120) moves the lanes this many points.
constexpr double kWheelNotch = 48;

}  // namespace

StudioTimelineEditor::StudioTimelineEditor(RecordingStudioModel& model, std::function<void()> chooseImage,
                                           QWidget* parent)
    : QWidget(parent), m_model(model) {
    setObjectName("studioTimelineEditor");
    m_toolbar = new StudioTimelineToolbar(m_model, *this, std::move(chooseImage), this);
    m_headerColumn = new QWidget(this);
    m_headerColumn->setObjectName("studioTimelineHeaders");
    m_clipHeader = new StudioLaneHeader("video", "Clips", m_headerColumn);

    m_lanesArea = new QWidget(this);
    m_lanesArea->setObjectName("studioTimelineLanes");
    m_ruler = new StudioTimelineRuler(m_lanesArea);
    m_ruler->onScrub = [this](double time) {
        m_model.pause();
        m_model.seek(time);
    };
    m_viewport = new QWidget(m_lanesArea);
    m_viewport->setObjectName("studioTimelineViewport");
    m_content = new QWidget(m_viewport);
    m_content->setObjectName("studioTimelineContent");
    m_content->installEventFilter(this);
    m_viewport->installEventFilter(this);
    m_clipLane = new RecordingClipTimelineControl(m_content);
    m_scrollBar = new QScrollBar(Qt::Horizontal, m_lanesArea);
    m_scrollBar->setObjectName("studioTimelineScrollBar");
    m_scrollBar->setFixedHeight(kScrollBarHeight);
    // A thin grey thumb on nothing, as overlay scroll bars look.
    m_scrollBar->setStyleSheet(QStringLiteral(
        "QScrollBar:horizontal { background: transparent; height: 8px; margin: 1px 0; }"
        "QScrollBar::handle:horizontal { background: rgba(142, 142, 147, 0.55); border-radius: 4px; min-width: 28px; }"
        "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; height: 0; }"
        "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: transparent; }"));
    connect(m_scrollBar, &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_applyingScrollBar) scrollTo(value);
    });
    m_verticalScrollBar = new QScrollBar(Qt::Vertical, m_lanesArea);
    m_verticalScrollBar->setObjectName("studioTimelineVerticalScrollBar");
    m_verticalScrollBar->setFixedWidth(kScrollBarHeight);
    m_verticalScrollBar->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 8px; margin: 0 1px; }"
        "QScrollBar::handle:vertical { background: rgba(142, 142, 147, 0.55); border-radius: 4px; min-height: 20px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { width: 0; height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    m_verticalScrollBar->hide();
    connect(m_verticalScrollBar, &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_applyingScrollBar) scrollLanesTo(value);
    });
    m_headerColumn->installEventFilter(this);

    m_playhead = new StudioTimelinePlayhead(this);
    m_playhead->onScrub = [this](double time) {
        m_model.pause();
        m_model.seek(time);
    };

    m_laneTicker = new ui::MotionTicker(ui::motionClock(), [this](double seconds) { return stepLanes(seconds); }, this);
    connect(&m_model, &RecordingStudioModel::propertyChanged, this, &StudioTimelineEditor::modelChanged);
    refreshLanes();
    refreshClipLane();
    relayout();
}

StudioTimelineEditor::~StudioTimelineEditor() { disconnect(&m_model, nullptr, this, nullptr); }

double StudioTimelineEditor::duration() const { return m_model.duration(); }

StudioTimelineScale StudioTimelineEditor::scale() const { return m_state.scale(duration()); }

// --- Lanes ----------------------------------------------------------------------------------

void StudioTimelineEditor::setLane(StudioTimelineLaneKind kind, StudioTimelineLane* lane) {
    Lane& slot = m_lanes[indexOf(kind)];
    if (slot.view == lane) return;
    if (slot.view) {
        slot.view->hide();
        slot.view->deleteLater();
    }
    slot.view = lane;
    if (lane) {
        lane->setParent(m_content);
        // The lane's background lies behind the sideways scrolling, as wide as the view, so its
        // rounded ends stay in sight however far the lanes are zoomed and scrolled.
        if (!slot.background) slot.background = new StudioZoomLaneBackground(m_viewport);
        slot.background->lower();
    }
    refreshLanes();
}

StudioTimelineLane* StudioTimelineEditor::lane(StudioTimelineLaneKind kind) const {
    return m_lanes[indexOf(kind)].view.data();
}

void StudioTimelineEditor::setAnnotationLayoutObserver(std::function<void(const StudioAnnotationLaneLayout&)> observer) {
    m_annotationObserver = std::move(observer);
    if (m_annotationObserver) m_annotationObserver(m_annotationLayout);
}

void StudioTimelineEditor::setOverlay(StudioExportPartBand* overlay) {
    if (m_overlay == overlay) return;
    if (m_overlay) {
        m_overlay->hide();
        m_overlay->deleteLater();
    }
    m_overlay = overlay;
    if (overlay) overlay->setParent(this);
    relayout();
}

void StudioTimelineEditor::setCaches(RecordingTimelineThumbnailStore* thumbnails,
                                     RecordingTimelineWaveformStore* waveform) {
    m_thumbnails = thumbnails;
    m_waveform = waveform;
    refreshClipLane();
}

bool StudioTimelineEditor::isLaneShown(StudioTimelineLaneKind kind) const {
    if (!m_lanes[indexOf(kind)].view) return false;
    switch (kind) {
    case StudioTimelineLaneKind::zooms: return !m_model.zoomBlocks().empty();
    case StudioTimelineLaneKind::cameraMoments: return m_model.hasCameraVideo() && !m_model.cameraScenes().empty();
    case StudioTimelineLaneKind::annotations: return m_annotationLayout.rowCount >= 1;
    case StudioTimelineLaneKind::music: {
        const auto& music = m_model.music();
        if (!music || m_model.replacementAudio()) return false;
        return musicVideoRange(music->settings, duration(), music->duration).has_value();
    }
    }
    return false;
}

double StudioTimelineEditor::laneHeightFor(StudioTimelineLaneKind kind) const {
    if (kind == StudioTimelineLaneKind::annotations) {
        return StudioAnnotationLaneLayout::laneHeight(m_annotationLayout.rowCount);
    }
    return laneHeight;
}

StudioLaneHeader* StudioTimelineEditor::header(std::optional<StudioTimelineLaneKind> kind) const {
    return kind ? m_lanes[indexOf(*kind)].header : m_clipHeader;
}

void StudioTimelineEditor::refreshLanes() {
    m_annotationLayout = StudioAnnotationLaneLayout::make(m_model.annotationBlocks());
    if (m_annotationObserver) m_annotationObserver(m_annotationLayout);
    const bool animates = isVisible() && !ui::editorReduceMotion();
    for (StudioTimelineLaneKind kind : kLaneOrder) {
        Lane& slot = m_lanes[indexOf(kind)];
        const bool shown = isLaneShown(kind);
        if (shown && !slot.header) {
            const LaneDescription& description = kLanes[indexOf(kind)];
            slot.header = new StudioLaneHeader(description.symbol, description.title, m_headerColumn);
        }
        const double target = shown ? 1 : 0;
        const bool springs = kind == StudioTimelineLaneKind::zooms || kind == StudioTimelineLaneKind::cameraMoments;
        if (springs && animates && slot.view) {
            if (slot.presence.target() != target) {
                slot.presence.setTarget(target);
                m_laneTicker->start();
            }
        } else {
            slot.presence.jumpTo(target);
        }
        const bool placed = isLanePlaced(kind);
        if (slot.header) slot.header->setVisible(placed);
        if (slot.view) slot.view->setVisible(placed);
        if (slot.background) slot.background->setVisible(placed && slot.view);
    }
    relayout();
}

double StudioTimelineEditor::lanePresence(StudioTimelineLaneKind kind) const {
    return std::clamp(m_lanes[indexOf(kind)].presence.value(), 0.0, 1.0);
}

bool StudioTimelineEditor::areLanesMoving() const {
    return std::any_of(m_lanes.begin(), m_lanes.end(), [](const Lane& lane) { return lane.presence.isMoving(); });
}

bool StudioTimelineEditor::isLanePlaced(StudioTimelineLaneKind kind) const {
    const Lane& slot = m_lanes[indexOf(kind)];
    return slot.view && slot.header && (slot.presence.target() > 0 || slot.presence.value() > 0);
}

int StudioTimelineEditor::laneRowStep(StudioTimelineLaneKind kind) const {
    const double full = laneSpacing + std::ceil(laneHeightFor(kind));
    return static_cast<int>(std::lround(full * lanePresence(kind)));
}

bool StudioTimelineEditor::stepLanes(double seconds) {
    bool moving = false;
    for (Lane& slot : m_lanes) moving = slot.presence.step(seconds, laneSpring) || moving;
    // A lane that has closed goes.
    for (StudioTimelineLaneKind kind : kLaneOrder) {
        Lane& slot = m_lanes[indexOf(kind)];
        if (isLanePlaced(kind) || !slot.header) continue;
        slot.header->hide();
        if (slot.view) slot.view->hide();
        if (slot.background) slot.background->hide();
    }
    relayout();
    return moving;
}

int StudioTimelineEditor::layerHeight() const {
    int height = clipLaneHeight;
    for (StudioTimelineLaneKind kind : kLaneOrder) {
        if (isLanePlaced(kind)) height += laneRowStep(kind);
    }
    return height + laneSpacing + trailingSpace;
}

int StudioTimelineEditor::preferredHeight() const {
    return topPadding + StudioTimelineToolbar::height + 4 + kLanesTop + layerHeight() + bottomPadding;
}

int StudioTimelineEditor::leastHeight() const {
    int kept = 0;  // the lanes that stay whole
    int rest = 0;  // what lies below them
    int whole = 0;
    for (StudioTimelineLaneKind kind : kLaneOrder) {
        if (!isLanePlaced(kind)) continue;
        const int step = laneRowStep(kind);
        // Of a taller annotation lane, its first row.
        const int row = whole < kLanesKeptWhole ? std::min(step, laneSpacing + laneHeight) : 0;
        kept += row;
        rest += step - row;
        ++whole;
    }
    const int glimpse = std::min(rest, laneSpacing + laneHeight / 2);
    return topPadding + StudioTimelineToolbar::height + 4 + kLanesTop + clipLaneHeight + kept + laneSpacing +
           trailingSpace + glimpse + bottomPadding;
}

int StudioTimelineEditor::visibleLayerHeight() const {
    const int full = preferredHeight();
    if (!m_heightLimit || *m_heightLimit >= full) return layerHeight();
    return layerHeight() - (full - std::max(*m_heightLimit, leastHeight()));
}

void StudioTimelineEditor::setHeightLimit(std::optional<int> limit) {
    if (limit == m_heightLimit) return;
    m_heightLimit = limit;
    relayout();
}

void StudioTimelineEditor::scrollLanesTo(int offset) {
    const int most = std::max(0, layerHeight() - visibleLayerHeight());
    const int clamped = std::clamp(offset, 0, most);
    if (clamped == m_scrollY) return;
    m_scrollY = clamped;
    relayout();
}

QSize StudioTimelineEditor::sizeHint() const {
    return {std::max(800, minimumSizeHint().width()), preferredHeight()};
}

QSize StudioTimelineEditor::minimumSizeHint() const {
    return {m_toolbar->minimumSizeHint().width() + 2 * sidePadding, preferredHeight()};
}

// --- Layout ---------------------------------------------------------------------------------

void StudioTimelineEditor::relayout() {
    const int layer = layerHeight();
    const int shown = visibleLayerHeight();
    m_scrollY = std::clamp(m_scrollY, 0, std::max(0, layer - shown));
    setFixedHeight(preferredHeight() - (layer - shown));
    const int width = this->width();
    m_toolbar->setGeometry(sidePadding, topPadding, std::max(0, width - 2 * sidePadding), StudioTimelineToolbar::height);
    const int areaTop = topPadding + StudioTimelineToolbar::height + 4;
    const int areaLeft = sidePadding + headerWidth + headerGap;
    const int areaWidth = std::max(1, width - areaLeft - sidePadding);
    m_lanesArea->setGeometry(areaLeft, areaTop, areaWidth, kLanesTop + shown);
    m_ruler->setGeometry(0, rulerTop, areaWidth, rulerHeight);
    m_viewport->setGeometry(0, kLanesTop, areaWidth, shown);
    const bool scrollsUpAndDown = shown < layer;
    m_verticalScrollBar->setVisible(scrollsUpAndDown);
    m_verticalScrollBar->setGeometry(areaWidth - kScrollBarHeight, kLanesTop, kScrollBarHeight, shown);
    m_applyingScrollBar = true;
    m_verticalScrollBar->setRange(0, std::max(0, layer - shown));
    m_verticalScrollBar->setPageStep(shown);
    m_verticalScrollBar->setSingleStep(laneHeight / 2);
    m_verticalScrollBar->setValue(m_scrollY);
    m_applyingScrollBar = false;
    m_verticalScrollBar->raise();
    m_scrollBar->setGeometry(0, kLanesTop + shown - kScrollBarHeight - 1, areaWidth, kScrollBarHeight);
    m_scrollBar->raise();

    // The header column matches the rows of the lanes, and scrolls with them.
    m_headerColumn->setGeometry(sidePadding, areaTop + kLanesTop, headerWidth, shown);
    int y = -m_scrollY;
    m_clipHeader->setGeometry(0, y, headerWidth, clipLaneHeight);
    int laneY = clipLaneHeight + laneSpacing;
    y += clipLaneHeight + laneSpacing;
    for (StudioTimelineLaneKind kind : kLaneOrder) {
        Lane& slot = m_lanes[indexOf(kind)];
        if (!isLanePlaced(kind)) continue;
        // A lane that opens or closes is cut off at the bottom of the room it has so far.
        const int step = laneRowStep(kind);
        const int height = std::max(0, step - laneSpacing);
        slot.header->setGeometry(0, y, headerWidth, height);
        slot.view->setProperty("laneTop", laneY);
        slot.view->setProperty("laneHeight", height);
        y += step;
        laneY += step;
    }
    m_playhead->placeOver(m_lanesArea->geometry());
    if (m_overlay) {
        m_overlay->setGeometry(m_lanesArea->geometry());
        m_overlay->raise();
        m_playhead->raise();
    }
    const bool widthChanged = std::abs(areaWidth - m_state.viewportWidth) > 0.5;
    m_state.setViewportWidth(areaWidth, duration());
    if (widthChanged) m_state.scrollTo(m_state.scrollX, duration());
    applyView();
}

void StudioTimelineEditor::resizeEvent(QResizeEvent*) { relayout(); }

void StudioTimelineEditor::applyView() {
    const StudioTimelineScale current = scale();
    // Never narrower than the view, so the strip keeps its place at zoom 1.
    const int contentWidth = static_cast<int>(std::ceil(current.contentWidth()));
    m_state.scrollX = std::clamp(m_state.scrollX, 0.0, m_state.maxScrollX(duration()));
    const int layer = layerHeight();
    m_content->setGeometry(-static_cast<int>(std::lround(m_state.scrollX)), -m_scrollY, contentWidth, layer);
    m_clipLane->setGeometry(0, 0, contentWidth, clipLaneHeight);

    const auto range = visibleRange();
    StudioTimelineGeometry geometry{current, range.lower, range.upper, m_state.scrollX};
    for (StudioTimelineLaneKind kind : kLaneOrder) {
        Lane& slot = m_lanes[indexOf(kind)];
        if (!slot.view || !isLanePlaced(kind)) continue;
        slot.view->setGeometry(0, slot.view->property("laneTop").toInt(), contentWidth,
                               slot.view->property("laneHeight").toInt());
        if (slot.background) {
            slot.background->setGeometry(0, slot.view->y() - m_scrollY, m_viewport->width(), slot.view->height());
        }
        slot.view->setTimelineGeometry(geometry);
    }
    if (m_overlay) m_overlay->setTimeline(current, m_state.scrollX);
    m_ruler->setScale(duration(), current.pointsPerSecond(), m_state.scrollX);

    m_applyingScrollBar = true;
    const double maxScroll = m_state.maxScrollX(duration());
    m_scrollBar->setRange(0, static_cast<int>(std::ceil(maxScroll)));
    m_scrollBar->setPageStep(static_cast<int>(m_state.viewportWidth));
    m_scrollBar->setSingleStep(20);
    m_scrollBar->setValue(static_cast<int>(std::lround(m_state.scrollX)));
    m_scrollBar->setVisible(current.contentWidth() > m_state.viewportWidth + 0.5);
    m_applyingScrollBar = false;

    refreshPlayhead();
    m_toolbar->refresh();
}

void StudioTimelineEditor::refreshPlayhead() {
    m_playhead->setState(scale(), m_state.scrollX, m_model.currentTime(), m_model.timelineHoverTime());
}

void StudioTimelineEditor::refreshClipLane() {
    RecordingClipTimelineHostState state;
    state.timeline = m_model.clipTimeline();
    state.sourceDuration = m_model.sourceDuration();
    state.selectedClipID = m_model.selectedClipID();
    state.playheadTime = m_model.currentTime();
    state.isSplitMode = m_model.isSplitMode();
    state.cameraLabels = clipCameraLabels(m_model.pieceLooks());
    RecordingStudioModel* model = &m_model;
    RecordingClipTimelineCallbacks callbacks;
    callbacks.selectionDidChange = [model](const foundation::Uuid& id) { model->selectClip(id); };
    callbacks.playheadDidChange = [model](double time) {
        model->pause();
        model->seek(time);
    };
    callbacks.hoverTimeDidChange = [model](std::optional<double> time) {
        model->setTimelineHoverTime(time);
        model->setHoverPreviewTime(time);
    };
    callbacks.splitRequested = [model](double time) { model->splitClip(time); };
    callbacks.endSplitModeRequested = [model] { model->setSplitMode(false); };
    callbacks.joinRequested = [model](const foundation::Uuid& id) {
        model->setSelectedClipID(id);
        model->joinSelectedClip();
    };
    callbacks.deleteRequested = [model] { model->deleteSelection(); };
    callbacks.trimDidCommit = [model](const RecordingClipSegment& segment) { model->trimClip(segment); };
    callbacks.zoomRequested = [this](double factor, double time) { zoomTimeline(factor, time); };
    m_clipLane->updateFromHost(state, this, callbacks, m_thumbnails, m_waveform);
    m_clipLane->setEnabled(m_model.isLoaded());
}

// --- Model ----------------------------------------------------------------------------------

void StudioTimelineEditor::modelChanged(StudioProperty property) {
    switch (property) {
    case StudioProperty::currentTime:
        refreshClipLane();
        revealPlayhead(m_model.currentTime());
        refreshPlayhead();
        m_toolbar->refresh();
        return;
    case StudioProperty::timelineHoverTime:
        refreshPlayhead();
        return;
    case StudioProperty::duration:
        clampZoom();
        refreshLanes();
        return;
    case StudioProperty::clipTimeline:
    case StudioProperty::sourceDuration:
        refreshClipLane();
        refreshLanes();
        return;
    case StudioProperty::selectedClipID:
    case StudioProperty::isSplitMode:
    case StudioProperty::pieceLooks:
    case StudioProperty::isLoaded:
        refreshClipLane();
        m_toolbar->refresh();
        return;
    case StudioProperty::zoomCues:
    case StudioProperty::cameraScenes:
    case StudioProperty::hasCameraVideo:
    case StudioProperty::annotations:
    case StudioProperty::music:
    case StudioProperty::replacementAudio:
        refreshLanes();
        return;
    case StudioProperty::isPlaying:
    case StudioProperty::hoverPreviewTime:
    case StudioProperty::exportRange:
    case StudioProperty::zoomEnabled:
    case StudioProperty::selectedCueID:
    case StudioProperty::isMusicSelected:
    case StudioProperty::selectedAnnotationID:
    case StudioProperty::selectedCameraSceneID:
        m_toolbar->refresh();
        return;
    default:
        return;
    }
}

bool StudioTimelineEditor::event(QEvent* event) {
    // An appearance forced on the window reaches its widgets as a property change.
    if (event->type() == QEvent::DynamicPropertyChange || event->type() == QEvent::PaletteChange) {
        m_toolbar->refresh();
        update();
    }
    return QWidget::event(event);
}

// --- Zoom and scroll ------------------------------------------------------------------------

void StudioTimelineEditor::clampZoom() {
    if (m_state.clampZoom(duration())) applyView();
}

void StudioTimelineEditor::zoomTimeline(double factor, std::optional<double> anchor) {
    const double before = m_state.zoom;
    StudioTimelineEditorState next = m_state;
    if (!next.zoomTimeline(factor, anchor, duration())) return;
    // The filmstrip keeps its frames through the steps of a zoom.
    if (m_thumbnails) m_thumbnails->holdLevel(thumbnailHold);
    m_state = next;
    if (m_state.zoom != before) applyView();
}

double StudioTimelineEditor::zoomAnchorTime() const {
    return m_state.zoomAnchorTime(m_model.currentTime(), duration());
}

void StudioTimelineEditor::fitTimeline() {
    if (m_state.fitTimeline()) applyView();
}

void StudioTimelineEditor::revealPlayhead(double time) {
    if (m_state.revealPlayhead(time, duration(), m_model.isPlaying())) applyView();
}

void StudioTimelineEditor::scrollTo(double offset) {
    if (m_state.scrollTo(offset, duration())) applyView();
}

void StudioTimelineEditor::wheel(QWheelEvent* event) {
    // A vertical wheel scrolls the lanes sideways while there is nothing to scroll up or down;
    // when the lanes are taller than their room it scrolls them up and down, and Shift or a
    // sideways wheel scrolls them along.
    const QPointF pixels = event->pixelDelta();
    const QPointF lines = QPointF(event->angleDelta()) / 120.0 * kWheelNotch;
    const QPointF delta = pixels.isNull() ? lines : pixels;
    const bool sideways = std::abs(delta.x()) > std::abs(delta.y());
    if (!sideways && m_verticalScrollBar->isVisible() && !(event->modifiers() & Qt::ShiftModifier)) {
        scrollLanesTo(m_scrollY - static_cast<int>(std::lround(delta.y())));
        return;
    }
    scrollTo(m_state.scrollX - (sideways ? delta.x() : delta.y()));
}

bool StudioTimelineEditor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        // What the clip strip and the lanes left: Ctrl zooms around the pointer, else the
        // lanes scroll.
        auto* wheelEvent = static_cast<QWheelEvent*>(event);
        if (wheelEvent->modifiers() & Qt::ControlModifier) {
            const double dy = !wheelEvent->pixelDelta().isNull() ? wheelEvent->pixelDelta().y()
                                                                 : wheelEvent->angleDelta().y() / 120.0 * 16.0;
            if (std::abs(dy) > 0.001) {
                const QPointF at =
                    m_viewport->mapFromGlobal(static_cast<QWidget*>(watched)->mapToGlobal(wheelEvent->position()));
                zoomTimeline(std::pow(2.0, dy / 220.0), scale().time(at.x() + m_state.scrollX));
            }
        } else {
            wheel(wheelEvent);
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace studio
