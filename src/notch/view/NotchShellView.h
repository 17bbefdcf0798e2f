#pragma once

#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <string_view>

#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QGraphicsEffect;

#include "foundation/Clock.h"
#include "foundation/Uuid.h"
#include "notch/view/NotchSurfaceServices.h"
#include "ui/Motion.h"


namespace notch {

class NotchState;

// The root view inside the notch panel: the black, notch-shaped container at the top centre,
// sized and rounded for the surface shown, with the surface's content inside. It always draws
// dark. It gathers the clickable rectangles its content reports and stores them in
// NotchState::interactiveRects (in the coordinates of its parent, the hosting view).
// Content is made for notices and the scrolling pill; the other surfaces show their empty
// container.
class NotchShellView final : public QWidget {
    Q_OBJECT

public:
    // What the content asks of the presenter and of the running captures.
    using Actions = NotchSurfaceServices;

    // `state` and `clock` must outlive the view.
    NotchShellView(NotchState& state, Actions actions, const foundation::Clock& clock,
                   QWidget* parent = nullptr);

    // The container's outline in this view's coordinates; empty while nothing is drawn.
    QPainterPath outlinePath() const;
    // The container's rectangle: the content size, centred at the top. When the size changes
    // while shown (the pill expands, one sheet replaces another) it moves there on the clock.
    QRectF containerRect() const;
    // The content that is fading out while a new sheet fades in over it; null otherwise.
    QWidget* leavingContent() const { return m_leaving; }
    // The content of the shown surface; null when there is none.
    QWidget* content() const { return m_content; }

    // How far the container has come out of the housing: 0 collapsed, 1 presented. It moves on
    // the clock, ticking only while it moves.
    double presence() const;
    // How far the content has entered: 0 hidden (faded, blurred, smaller and higher), 1 at
    // rest. While it moves the content draws through its pose inside the container's outline.
    double contentPresence() const { return m_contentShown.value(); }
    bool isAnimating() const { return m_motion.isActive(); }
    // One motion step at the clock's time (the timer's tick; tests call it directly).
    void tick();
    // The container's scale about its top centre and its opacity, as drawn now.
    QPointF containerScale() const;
    double containerOpacity() const;
    // Shadows and motion need a compositor; without one the panel is an opaque shaped window
    // whose outline appears and goes at once, without shadows.
    void setTranslucent(bool translucent);

signals:
    void outlineChanged();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void syncContent();
    void relayout();
    void gatherInteractiveRects();
    void presentationChanged();
    void paintContainer(QPainter& painter, const QPainterPath& outline, double opacity) const;
    void paintContentPose(QPainter& painter,
                          const std::function<void(QPainter&)>& drawContent) const;
    bool contentRests() const;
    bool outlineMoves() const;
    bool reduceMotion() const;
    void followSize(bool switchedSurface);
    void startMotion();
    void retireLeaving();

    NotchState& m_state;
    Actions m_actions;
    const foundation::Clock& m_clock;
    QPointer<QWidget> m_content;
    std::string m_contentSurfaceID;  // identity of the surface m_content was made for
    std::string m_followedSurfaceID;  // the surface whose size the outline last followed
    QPainterPath m_lastOutline;
    std::unique_ptr<foundation::Scheduler> m_ownScheduler;  // when none is handed in
    ui::SpringValue m_presence{0};
    ui::EasedValue m_presenceEased{0};
    bool m_presenceReduced = false;  // which of the two moves
    ui::MotionValue m_contentShown{0};
    // The container's size and corner radii as drawn; they follow the surface's.
    struct Outline {
        ui::MotionValue width, height, top, bottom;
    } m_outline;
    bool m_outlineKnown = false;  // the values hold a surface's size
    QPointer<QWidget> m_leaving;  // the replaced sheet, fading out
    QPointer<QGraphicsEffect> m_contentPose;  // on m_content
    bool m_contentReduced = false;
    QTimer m_motion;
    double m_lastStep = 0;
    bool m_translucent = true;
    QPixmap m_cache;  // the container at rest
    QString m_cacheKey;
};

}  // namespace notch
