#pragma once

#include <array>
#include <functional>
#include <optional>

#include <QAbstractButton>
#include <QImage>
#include <QWidget>

#include "studio/inspector/StudioCameraEdits.h"
#include "ui/widgets/EditorChrome.h"

class QPainter;

namespace ui {
class MotionAnimation;
}  // namespace ui

namespace studio {

// The camera still filling `frame` (cropped to keep its shape), or a blue placeholder with a
// white person standing at the bottom when there is none. `colors` decides light or dark.
void paintCameraFaceFill(QPainter& painter, const QRectF& frame, const std::optional<QImage>& face,
                         const QObject* colors);

// A miniature of the finished video in one camera layout: a wallpaper, a mock application
// window for the screen and the camera placed as the layout places it. Sizes are fractions of
// `frame`, so it keeps its proportions at any size.
void paintCameraLayoutPicture(QPainter& painter, const QRectF& frame, StudioCameraChoice choice, StudioCameraSide side,
                              const std::optional<QImage>& face, const std::optional<QImage>& cutFace,
                              const QObject* colors);

// What the two camera tiles share: a button with a picture of a fixed shape over a one-line
// title, selected by its owner (a click only reports), and aware of the pointer over it.
class CameraTileButton : public QAbstractButton {
    Q_OBJECT
public:
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    bool isHovered() const { return m_hovered; }
    // The hover look eases in and out over 0.12 s; a layout tile's selection moves on a spring
    // (response 0.18 s), a look tile's shows at once. Both run under reduce motion too: they
    // only fade and ring, the hover's growth is small.
    ui::MotionAnimation* hoverMotion() const { return m_hover; }
    ui::MotionAnimation* selectionMotion() const { return m_selection; }
    // The title's font: the tile's size, semibold when selected.
    QFont titleFont() const;
    bool hasHeightForWidth() const override { return true; }
    // The ring (3 around the picture), the gap and the title under it.
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {80, heightForWidth(80)}; }

protected:
    // The shape of a tile: the picture's width over its height, the space above the title and
    // its size, the picture's corner and border, the ring's corner, and how hovering shows.
    struct Frame {
        double aspect = 1;
        int titleGap = 5;
        double titleSize = 11;
        double pictureRadius = 8;
        double pictureBorder = 1;
        double ringRadius = 10;
        double hoverRingWidth = 1;
        double hoverRingOpacity = 0.15;
        double hoverScale = 1;
        bool springsSelection = false;
    };
    CameraTileButton(const QString& title, Frame frame, QWidget* parent);
    // The ring around the picture, at the top of the tile.
    QRectF ringRect() const;
    // Draws the picture into `picture` (clipped to its rounded frame).
    virtual void paintPicture(QPainter& painter, const QRectF& picture) = 0;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_title;
    Frame m_frame;
    ui::EditorPressFeedback m_press;
    bool m_selected = false;
    bool m_hovered = false;
    ui::MotionAnimation* m_hover;
    ui::MotionAnimation* m_selection;
};

// One tile of the camera layout grid: the layout's miniature at 1.6 : 1 with the layout's title
// under it, ringed in the accent while selected.
class CameraLayoutTile : public CameraTileButton {
    Q_OBJECT
public:
    CameraLayoutTile(StudioCameraChoice choice, QWidget* parent = nullptr);
    StudioCameraChoice choice() const { return m_choice; }
    void setSide(StudioCameraSide side);
    void setPictures(std::optional<QImage> face, std::optional<QImage> cutFace);

protected:
    void paintPicture(QPainter& painter, const QRectF& picture) override;

private:
    StudioCameraChoice m_choice;
    StudioCameraSide m_side = StudioCameraSide::right;
    std::optional<QImage> m_face;
    std::optional<QImage> m_cutFace;
};

// One tile of the camera look grid: the camera picture in that look at 4 : 3 with the look's
// name under it, ringed in the accent while selected.
class CameraLookTile : public CameraTileButton {
    Q_OBJECT
public:
    CameraLookTile(render::StudioCameraLook look, QWidget* parent = nullptr);
    render::StudioCameraLook look() const { return m_look; }
    void setFrame(std::optional<QImage> frame);

protected:
    void paintPicture(QPainter& painter, const QRectF& picture) override;

private:
    render::StudioCameraLook m_look;
    std::optional<QImage> m_frame;
};

// The position picker: a 92-high pad standing for the video with a dot in each corner; a click
// in a quarter calls `onSelect` with that corner (also when it is already the chosen one).
class CameraCornerPad : public QWidget {
    Q_OBJECT
public:
    explicit CameraCornerPad(QWidget* parent = nullptr);
    std::function<void(StudioCameraCorner)> onSelect;
    void setSelected(std::optional<StudioCameraCorner> corner);
    std::optional<StudioCameraCorner> selected() const { return m_selected; }
    std::optional<StudioCameraCorner> hovered() const { return m_hovered; }
    // How chosen and how hovered a corner's disc is drawn now, 0 to 1: the choice moves on a
    // spring (response 0.22 s), the hover eases over 0.12 s; both at once under reduce motion.
    double chosenAmount(StudioCameraCorner corner) const;
    double hoverAmount(StudioCameraCorner corner) const;
    ui::MotionAnimation* chosenMotion(StudioCameraCorner corner) const;
    ui::MotionAnimation* hoverMotion(StudioCameraCorner corner) const;
    // The quarter under `point`.
    StudioCameraCorner cornerAt(const QPointF& point) const;
    // The centre of a corner's disc.
    QPointF discCenter(StudioCameraCorner corner) const;
    // The quarter of the pad that picks a corner.
    QRectF quarter(StudioCameraCorner corner) const;
    QSize sizeHint() const override { return {300, 92}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void setHovered(std::optional<StudioCameraCorner> corner);

    std::optional<StudioCameraCorner> m_selected;
    std::optional<StudioCameraCorner> m_hovered;
    std::array<ui::MotionAnimation*, 4> m_chosen{};
    std::array<ui::MotionAnimation*, 4> m_hovers{};
};

}  // namespace studio
