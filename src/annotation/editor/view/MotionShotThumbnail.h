#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "annotation/editor/look/AnnotationBackgroundSettings.h"
#include "ui/widgets/EditorChrome.h"

namespace annotation {

// The picture's width over its height; 1.6 for a picture without height (no size yet).
double motionPictureAspect(QSizeF imageSize);

// Where a shot thumbnail draws the whole picture, in the 66 × 42 window's coordinates: the
// picture at the shot's zoom (at least 1) filling the window on one axis, moved so the focus
// lands on the window's centre but never so far that the window shows past the picture's edge.
inline constexpr QSizeF kMotionThumbnailSize{66, 42};
QRectF motionThumbnailPictureRect(QSizeF imageSize, UnitPoint focus, double zoom);

// The bright window of the aim pad: what the zoom keeps of a pad of `padSize` (the whole pad at
// a zoom of 1 or less), centred on the focus but held inside the pad; and the handle, on the
// focus itself.
struct MotionAimGeometry {
    QRectF window;
    QPointF handle;
};
MotionAimGeometry motionAimGeometry(QSizeF padSize, UnitPoint focus, double zoom);
// A pointer location on a pad of `padSize` as a focus, each axis held to 0…1.
UnitPoint motionAimFocus(QPointF location, QSizeF padSize);

// The 66 × 42 picture of the part of the screenshot that one shot frames, ringed in the accent
// while the shot is selected. No interaction.
class MotionShotThumbnail : public QWidget {
    Q_OBJECT
public:
    MotionShotThumbnail(std::optional<QImage> image, QSizeF imageSize, UnitPoint focus,
                        double zoom, bool isSelected, QWidget* parent = nullptr);
    void setShot(UnitPoint focus, double zoom, bool isSelected);
    void setImage(std::optional<QImage> image, QSizeF imageSize);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override { return kMotionThumbnailSize.toSize(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QImage> m_image;
    QSizeF m_imageSize;
    UnitPoint m_focus;
    double m_zoom;
    bool m_selected;
};

// The whole screenshot, on which the selected shot is aimed: dimmed outside the window that
// the shot's zoom keeps, with the window's outline and a handle on the focus. A press or a drag
// anywhere reports the point under the pointer through `onChange`; the pad shows a new focus
// only when the owner passes it back through `setAim`. Its height follows the picture's aspect
// up to the height of the panel it scrolls in: a picture much taller than wide is fitted into
// that, centred, rather than drawn as tall as the width would make it.
class MotionAimPad : public QWidget {
    Q_OBJECT
public:
    MotionAimPad(std::optional<QImage> image, QSizeF imageSize, UnitPoint focus, double zoom,
                 QWidget* parent = nullptr);
    std::function<void(UnitPoint)> onChange;
    void setAim(UnitPoint focus, double zoom);
    void setImage(std::optional<QImage> image, QSizeF imageSize);
    UnitPoint focus() const { return m_focus; }
    double zoom() const { return m_zoom; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The drawn pad: the picture's aspect fitted into the widget, top-left aligned.
    QRectF padRect() const;
    // The viewport of the scroll area the pad is in, if any: its height bounds the pad's.
    QWidget* panel() const;
    void followPanel();
    void aimAt(QPointF location);

    std::optional<QImage> m_image;
    QSizeF m_imageSize;
    UnitPoint m_focus;
    double m_zoom;
    QPointer<QWidget> m_panel;  // watched for its resizes
};

// The 22 × 22 symbol button at the ends of the Motion rows (earlier, later, duplicate, remove,
// take the music off): a hover fill only while enabled, the symbol at 0.35 opacity while
// disabled.
class MotionRowIcon : public QAbstractButton {
    Q_OBJECT
public:
    MotionRowIcon(std::string systemImage, const std::string& help, QWidget* parent = nullptr);
    const std::string& systemImage() const { return m_symbol; }
    bool showsHoverFill() const { return m_hovered && isEnabled(); }
    double labelOpacity() const { return isEnabled() ? 1.0 : 0.35; }
    QSize sizeHint() const override { return {22, 22}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::string m_symbol;
    bool m_hovered = false;
    ui::EditorPressFeedback m_press{0.85, this};
};

}  // namespace annotation
