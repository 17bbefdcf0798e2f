#pragma once

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QTimer>
#include <string>

#include "studio/document/StudioColorGrade.h"

namespace studio {

// The name a motion style goes by: "Aurora", "Mesh", "Waves", "Bokeh", "Sweep", "Rings".
std::string motionStyleTitle(StudioMotionStyle style);
// "Ocean", "Sunset", "Forest", "Candy", "Midnight".
std::string motionPaletteTitle(StudioMotionPalette palette);

// A tile for one motion style: a live preview of the style in a palette, 46 high and as wide
// as its column, on a rounded clip with an accent border while selected, over the style's name.
// The preview moves only while the tile is shown, redrawn at most every 0.05 s.
class MotionStyleTile : public QAbstractButton {
    Q_OBJECT

public:
    MotionStyleTile(StudioMotionStyle style, StudioMotionPalette palette, bool isSelected,
                    QWidget* parent = nullptr);

    StudioMotionStyle style() const { return m_style; }
    void setPalette(StudioMotionPalette palette);
    StudioMotionPalette motionPalette() const { return m_palette; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    bool isAnimating() const { return m_frames.isActive(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    StudioMotionStyle m_style;
    StudioMotionPalette m_palette;
    bool m_selected;
    QTimer m_frames;
    QElapsedTimer m_clock;
};

// A round swatch of a motion palette: its four colours turning about the centre, with a
// check mark on the chosen one.
class MotionPaletteSwatch : public QAbstractButton {
    Q_OBJECT

public:
    MotionPaletteSwatch(StudioMotionPalette palette, bool isSelected, QWidget* parent = nullptr);
    StudioMotionPalette motionPalette() const { return m_palette; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override { return {18, 18}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StudioMotionPalette m_palette;
    bool m_selected;
};

}  // namespace studio
