#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QAbstractButton>
#include <QImage>
#include <QWidget>

#include "studio/render/StudioAnnotation.h"
#include "ui/widgets/EditorControls.h"

class QPainter;

namespace studio {

// The title of a mark in the list: a label's words (without the blanks around them) between
// typographic quotation marks, "Text" for a label without words, else the kind's title.
std::string annotationRowTitle(const render::StudioAnnotation& annotation);
// "At 00:05" for a mark that starts 5 s into the edited video; "Cut out" for one that no longer
// plays (`time` none).
std::string annotationRowTimeText(std::optional<double> time);

// One mark in the annotate section's list: the kind's symbol on a tile of its colour, the title,
// when it starts in the edited video, and a chevron; 46 high on a soft rounded fill (stronger
// while selected or hovered). A mark that was cut out shows at half opacity and still takes
// clicks. A click runs `action`.
class StudioAnnotationRow : public QAbstractButton {
    Q_OBJECT
public:
    StudioAnnotationRow(const render::StudioAnnotation& annotation, std::optional<double> time, bool isSelected,
                        std::function<void()> action, QWidget* parent = nullptr);

    [[nodiscard]] const render::StudioAnnotation& annotation() const { return m_annotation; }
    [[nodiscard]] const std::optional<double>& time() const { return m_time; }
    [[nodiscard]] bool isSelected() const { return m_isSelected; }
    [[nodiscard]] bool isHovered() const { return m_hovered; }
    // The fill's opacity of the primary colour: 0.13 selected, else 0.09 hovered, else 0.055.
    [[nodiscard]] double fillOpacity() const;
    QSize sizeHint() const override { return {300, 46}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    render::StudioAnnotation m_annotation;
    std::optional<double> m_time;
    bool m_isSelected;
    bool m_hovered = false;
};

// The eight colours of marks as round swatches in a row (26 across, 7 apart, closer together
// when the row is given less room); the chosen one carries a check mark and a ring. A click on a swatch calls `onSelect` with its colour; the row
// never changes its choice itself.
class StudioAnnotationColorRow : public QWidget {
    Q_OBJECT
public:
    explicit StudioAnnotationColorRow(render::StudioAnnotationColor selected, QWidget* parent = nullptr);

    std::function<void(render::StudioAnnotationColor)> onSelect;
    void setSelected(render::StudioAnnotationColor color);
    [[nodiscard]] render::StudioAnnotationColor selected() const { return m_selected; }
    // The 26-point circle of a swatch, its click area.
    [[nodiscard]] QRectF swatchRect(std::size_t index) const;
    [[nodiscard]] std::optional<render::StudioAnnotationColor> colorAt(QPointF point) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    render::StudioAnnotationColor m_selected;
};

// The small picture of a picture frame style, 24 high and centred in `frame`: the mark's own
// picture (one picture width spans 26 points, from the shape's left edge) or, without one, a
// blue-to-violet gradient, in the shape and trim of the style.
void paintImageFrameGlyph(QPainter& painter, render::StudioImageFrame style, const QImage& image,
                          const QRectF& frame);

// A choice tile whose glyph is the frame style's picture.
class ImageFrameTile : public ui::ChoiceTile {
    Q_OBJECT
public:
    ImageFrameTile(render::StudioImageFrame style, QImage image, bool isSelected, QWidget* parent = nullptr);
    [[nodiscard]] render::StudioImageFrame style() const { return m_style; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    render::StudioImageFrame m_style;
    QImage m_image;
};

// A small bordered text button ("Playhead"): 22 high, a hairline capsule that fills a little
// while hovered or pressed.
class StudioSmallButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit StudioSmallButton(const std::string& title, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace studio
