#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "motion/MotionPlan.h"

namespace annotation {

class MotionRowIcon;
class MotionShotThumbnail;

}  // namespace annotation

namespace ui {
class MotionAnimation;
class AppearTransition;
}  // namespace ui

namespace annotation {

// "Wide shot" up to a zoom of 1.05, otherwise "Close-up · " and the zoom ("Close-up · 1.6×").
std::string motionShotTitle(double zoom);
// The length of the move into the next shot with its feel: "0.7s glide", "0.5s snap".
std::string motionGlideText(double seconds, motion::MotionFeel feel);

// The row of one shot in the shots list: its number on the list's connector line, a thumbnail
// of what it frames, its zoom, its angle and how long it holds. While the pointer is over it, a
// bar of buttons moves the shot earlier or later, duplicates it and removes it. A click
// anywhere else selects it. The row holds no Motion data; the list refills it with `setFields`.
class MotionShotRow : public QWidget {
    Q_OBJECT
public:
    struct Fields {
        int index = 0;
        motion::MotionShot shot;
        double hold = 0;  // the hold the film really uses, as the list computes it
        std::optional<QImage> image;
        QSizeF imageSize;
        bool isSelected = false;
        bool isFirst = false;
        bool isLast = false;
        bool canMoveEarlier = false;
        bool canMoveLater = false;
        bool canRemove = false;
    };
    explicit MotionShotRow(Fields fields, QWidget* parent = nullptr);

    std::function<void()> onSelect;
    std::function<void(int)> onMove;  // −1 earlier, +1 later
    std::function<void()> onDuplicate;
    std::function<void()> onRemove;

    void setFields(Fields fields);
    const Fields& fields() const { return m_fields; }
    bool isHovered() const { return m_hovered; }
    // The hover bar; shown only while hovered. It comes and goes scaling and fading.
    QWidget* hoverBar() const { return m_bar; }
    ui::AppearTransition* hoverBarFade() const { return m_barFade; }
    // The hover fill's strength, 0 to 1: it eases in and out with the pointer.
    ui::MotionAnimation* hoverFill() const { return m_hoverFill; }
    MotionRowIcon* earlierButton() const { return m_earlier; }
    MotionRowIcon* laterButton() const { return m_later; }
    MotionRowIcon* duplicateButton() const { return m_duplicate; }
    MotionRowIcon* removeButton() const { return m_remove; }
    MotionShotThumbnail* thumbnail() const { return m_thumbnail; }
    // The shown title and chip texts: the angle's name and the hold ("1.4s").
    QString titleText() const;
    QString angleText() const;
    QString holdText() const;
    // Where the title and the chips are drawn. While the hover bar would cover them, they take
    // the thumbnail's place and the thumbnail steps aside.
    QRectF textBounds() const;
    QSize sizeHint() const override { return {280, 64}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setHovered(bool hovered);
    void placeBar();
    // Moves the text where the bar leaves it whole; shows or hides the thumbnail to match.
    void placeText();
    double textWidth() const;

    Fields m_fields;
    bool m_hovered = false;
    double m_textX = 0;  // the left edge of the title and the chips
    MotionShotThumbnail* m_thumbnail;
    QWidget* m_bar;
    ui::AppearTransition* m_barFade;
    ui::MotionAnimation* m_hoverFill;
    MotionRowIcon* m_earlier;
    MotionRowIcon* m_later;
    MotionRowIcon* m_duplicate;
    MotionRowIcon* m_remove;
};

// The row between two shot rows: the connector line through the number column and the length
// and feel of the move into the next shot. No actions; hidden from accessibility.
class MotionGlideRow : public QWidget {
    Q_OBJECT
public:
    MotionGlideRow(double seconds, motion::MotionFeel feel, QWidget* parent = nullptr);
    void setGlide(double seconds, motion::MotionFeel feel);
    QString text() const;
    QSize sizeHint() const override { return {280, 20}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_seconds;
    motion::MotionFeel m_feel;
};

// Where the number column of both rows begins, and its width: the connector lines up.
inline constexpr double kMotionNumberColumnX = 6;
inline constexpr double kMotionNumberColumnWidth = 20;

}  // namespace annotation
