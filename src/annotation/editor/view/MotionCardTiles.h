#pragma once

#include <QAbstractButton>
#include <QColor>

#include "motion/MotionCard.h"
#include "ui/widgets/EditorChrome.h"

namespace annotation {

// The colours a title card look is previewed in: a vertical gradient and the ink of its marks.
struct MotionCardLookColors {
    QColor top;
    QColor bottom;
    QColor ink;
};
MotionCardLookColors motionCardLookColors(motion::MotionCardLook look);
// "Dark", "Light", "Blue", "Warm".
const char* motionCardLookTitle(motion::MotionCardLook look);
// "Classic", "Label", "Bar", "Bold".
const char* motionCardTemplateTitle(motion::MotionCardTemplate layout);

// The picker tile shared by a title card's templates and looks: a miniature on the look's
// gradient over the title, ringed when selected (and faintly while hovered). It never selects
// itself: the owner sets `setSelected` after `clicked`.
class MotionCardTile : public QAbstractButton {
    Q_OBJECT
public:
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    bool isHovered() const { return m_hovered; }
    // The ring's opacity: 0.9 selected, 0.25 hovered only, else 0.
    double ringOpacity() const;
    double miniatureHeight() const { return m_miniatureHeight; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    MotionCardTile(const QString& title, double miniatureHeight, bool isSelected, QWidget* parent);
    // The miniature's look, whose gradient fills the box.
    virtual motion::MotionCardLook look() const = 0;
    // Draws the content centred on `centre` in the look's ink.
    virtual void paintMiniature(QPainter& painter, QPointF centre, const QColor& ink) const = 0;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    double m_miniatureHeight;
    bool m_selected;
    bool m_hovered = false;
    ui::EditorPressFeedback m_press{0.95, this};
};

// One layout template, drawn in the look the card has now.
class MotionCardTemplateTile : public MotionCardTile {
    Q_OBJECT
public:
    MotionCardTemplateTile(motion::MotionCardTemplate layout, motion::MotionCardLook look,
                           bool isSelected, QWidget* parent = nullptr);
    motion::MotionCardTemplate layout() const { return m_layout; }
    void setLook(motion::MotionCardLook look);
    motion::MotionCardLook look() const override { return m_look; }

protected:
    void paintMiniature(QPainter& painter, QPointF centre, const QColor& ink) const override;

private:
    motion::MotionCardTemplate m_layout;
    motion::MotionCardLook m_look;
};

// One colour look, shown with the letters "Aa".
class MotionCardLookTile : public MotionCardTile {
    Q_OBJECT
public:
    MotionCardLookTile(motion::MotionCardLook look, bool isSelected, QWidget* parent = nullptr);
    motion::MotionCardLook look() const override { return m_look; }

protected:
    void paintMiniature(QPainter& painter, QPointF centre, const QColor& ink) const override;

private:
    motion::MotionCardLook m_look;
};

}  // namespace annotation
