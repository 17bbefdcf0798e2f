#pragma once

#include <QMenu>
#include <QPointer>
#include <QWidget>

#include "studio/timeline/RecordingClipTimelineControlModel.h"



namespace studio {

class RecordingTimelineThumbnailStore;
class RecordingTimelineWaveformStore;

// The Studio's clip strip: the cut list as rounded clips with filmstrip, waveform, labels,
// transition badges and join buttons, edited with the pointer, keys and a context menu. It
// changes nothing itself: every edit is a request to its host. Main thread.
class RecordingClipTimelineControl final : public QWidget {
    Q_OBJECT

public:
    explicit RecordingClipTimelineControl(QWidget* parent = nullptr);
    ~RecordingClipTimelineControl() override;

    // The host's update: its values, its callbacks (which do nothing once `host` is gone) and
    // the caches to draw from (the same store again keeps its redraw hook; a store must live
    // until the next update replaces it or the strip goes).
    void updateFromHost(const RecordingClipTimelineHostState& state, QObject* host,
                        RecordingClipTimelineCallbacks callbacks,
                        RecordingTimelineThumbnailStore* thumbnails,
                        RecordingTimelineWaveformStore* waveform);

    [[nodiscard]] const RecordingClipTimelineControlModel& model() const { return m_model; }
    // The menu of the last right-click, while it is open; for tests.
    [[nodiscard]] QMenu* openMenu() const { return m_menu; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyHover(const RecordingClipTimelineControlModel::HoverOutcome& outcome);
    void drawClips(QPainter& painter, const QRectF& dirty);
    void drawTrimGhost(QPainter& painter, const QRectF& dirty);
    void drawFilmstrip(QPainter& painter, const RecordingClipSegment& segment, const QRectF& r, const QRectF& dirty);
    void drawWaveform(QPainter& painter, const RecordingClipSegment& segment, const QRectF& r, const QRectF& dirty);
    void drawClipLabel(QPainter& painter, const RecordingClipSegment& segment, const QRectF& r);
    void drawHoverOutline(QPainter& painter);
    void drawSelection(QPainter& painter);
    void drawSelectionGrips(QPainter& painter);
    void drawTransitionBadges(QPainter& painter);
    void drawJoinButtons(QPainter& painter);
    void drawSplitHint(QPainter& painter);
    [[nodiscard]] bool isDark() const;

    RecordingClipTimelineControlModel m_model;
    RecordingTimelineThumbnailStore* m_thumbnails = nullptr;
    RecordingTimelineWaveformStore* m_waveform = nullptr;
    QPointer<QMenu> m_menu;
};

}  // namespace studio
