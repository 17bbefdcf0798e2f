#pragma once

#include <optional>

#include <QString>
#include <QWidget>

#include "studio/document/RecordingClipTimeline.h"
#include "studio/timeline/StudioMusicBlockDrag.h"
#include "studio/timeline/StudioTimelineScale.h"
#include "studio/timeline/view/StudioDragTracker.h"

namespace studio {

class RecordingStudioModel;

// The block of the background music on the music row: green, titled with the song, faded at its
// ends when the music fades. A click selects the music; dragging the body moves where the song
// comes in, dragging the leading end trims it and moves the song's start point with it (so what
// plays under the rest stays in place), dragging the trailing end trims where it stops. Each
// change goes straight to the music's settings and makes no undo step. The widget is the row's
// height (the handles reach 4 points above and below the block); main thread.
class StudioMusicLaneBlock final : public QWidget {
    Q_OBJECT

public:
    static constexpr double kHeight = 32;
    static constexpr double kMinimumWidth = 24;
    static constexpr int kMargin = 6;  // room for the shadow at the sides
    static constexpr double kDragThreshold = 2;

    StudioMusicLaneBlock(RecordingStudioModel& model, QWidget* parent);

    // The lane's update: the song's name, whether it fades, the editor span where it plays, the
    // song file's length and the content's points per second. Places the widget in a row 40
    // points high.
    void setMusic(const QString& title, bool fades, TimeRange span, double songLength, double pointsPerSecond);

    [[nodiscard]] QRectF blockRect() const;  // widget coordinates
    [[nodiscard]] std::optional<StudioLaneBlockPart> partAt(QPointF point) const;
    [[nodiscard]] bool isDragging() const { return m_dragBase.has_value(); }
    [[nodiscard]] bool isHovered() const { return m_pointer.isHovered(); }
    [[nodiscard]] QString tip() const;
    [[nodiscard]] const TimeRange& span() const { return m_span; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void changeDrag(double translation);

    RecordingStudioModel& m_model;
    QString m_title;
    bool m_fades = false;
    TimeRange m_span;
    double m_songLength = 0;
    double m_pointsPerSecond = 0;
    double m_blockX = 0;
    double m_blockWidth = kMinimumWidth;
    std::optional<StudioMusicDragBase> m_dragBase;
    StudioBlockPointer m_pointer{kDragThreshold};
};

}  // namespace studio
