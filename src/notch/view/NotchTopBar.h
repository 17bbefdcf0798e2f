#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QPainterPath>
#include <QWidget>

#include "notch/NotchGeometry.h"
#include "notch/NotchSurface.h"
#include "notch/view/NotchSurfaceServices.h"
#include "ui/Motion.h"

class QPainter;

namespace notch {

class NotchBarButton;
class NotchBarIconButton;
class NotchHoverButton;
class NotchState;

// The black bar along the top of every sheet: the tabs Home, All Captures and Settings on the
// left, the Library size toggle (Library only), New Capture with the capture shortcut's keys
// and Close on the right. Both groups hang from the top edge in black tab shapes that run flush
// into the sheet's sides; with a camera housing a black bridge hangs around it between them.
// Main thread only.
class NotchTopBar final : public QWidget {
    Q_OBJECT

public:
    // `state` and the services' presenter must outlive the bar.
    NotchTopBar(const NotchSurface& surface, const NotchGeometry& geometry, NotchState& state,
                const NotchSurfaceServices& services, QWidget* parent = nullptr);

    double barHeight() const { return m_height; }
    // The bridge's frame in the bar's coordinates; none without a housing.
    std::optional<QRectF> bridgeFrame() const;
    // The black tab outlines behind the two groups (and the bridge), in the bar's coordinates.
    QPainterPath tabGroupOutline() const;
    QPainterPath actionGroupOutline() const;
    // Fills the two tab shapes and the bridge in black, in the bar's coordinates. Their flush
    // sides run below the bar, so its parent calls this with room to spare.
    void paintOutlines(QPainter& painter) const;

    const std::vector<NotchHoverButton*>& tabs() const { return m_tabs; }
    // The selected tab's frame in the bar's coordinates, where its capsule rests.
    std::optional<QRectF> selectionFrame() const;
    // The capsule behind the selected tab as drawn now.
    QRectF selectionCapsule() const;
    // The capsule slides from `from` (the previous sheet's selection, in bar coordinates) to
    // the selected tab, on `clock` (which must outlive the bar).
    void slideSelectionFrom(const QRectF& from, const foundation::Clock& clock);
    void tickSelection();
    NotchBarIconButton* expandButton() const { return m_expand; }
    NotchBarButton* newCaptureButton() const { return m_newCapture; }
    NotchBarIconButton* closeButton() const { return m_close; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();
    void syncExpandButton();

    NotchSurface m_surface;
    NotchGeometry m_geometry;
    NotchState& m_state;
    NotchSurfaceServices m_services;
    double m_height;
    std::vector<NotchHoverButton*> m_tabs;
    NotchBarIconButton* m_expand = nullptr;
    NotchBarButton* m_newCapture = nullptr;
    NotchBarIconButton* m_close = nullptr;
    QRectF m_tabCapsule;
    QRectF m_tabGroup;
    QRectF m_actionGroup;
    std::optional<QRectF> m_selectionFrom;
    ui::MotionValue m_selectionSlide{1};
    std::unique_ptr<ui::MotionTicker> m_selectionTicker;
};

}  // namespace notch
