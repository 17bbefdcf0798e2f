#pragma once

#include <QAbstractButton>
#include <QTimer>
#include <string>

#include "ui/widgets/EditorChrome.h"

#include "studio/document/StudioColorGrade.h"

namespace foundation {
class Clock;
}

namespace studio {

// The name a motion style goes by: "Aurora", "Mesh", "Waves", "Bokeh", "Sweep", "Rings".
std::string motionStyleTitle(StudioMotionStyle style);
// "Ocean", "Sunset", "Forest", "Candy", "Midnight".
std::string motionPaletteTitle(StudioMotionPalette palette);

// The preview's time at `secondsSinceReferenceDate` (seconds since 2001-01-01 UTC): modulo 600.
double motionTileTime(double secondsSinceReferenceDate);
// The same for the wall clock now.
double motionTileTimeNow();
// The same for `clock`'s date now.
double motionTileTime(const foundation::Clock& clock);

// A tile for one motion style: a live preview of the style in a palette at speed 2.5, 46 high
// and as wide as its column, clipped to radius 8 with a border inside it (2-point accent while
// selected, else a faint 1-point line), over the style's name (semibold in the primary text
// colour while selected, else regular in the secondary). Its time is the wall clock's seconds
// modulo 600, so every tile moves in step. The preview moves only while the tile is shown,
// redrawn at most every 0.05 s. A press shrinks it toward 0.96.
class MotionStyleTile : public QAbstractButton {
    Q_OBJECT

public:
    MotionStyleTile(StudioMotionStyle style, StudioMotionPalette palette, bool isSelected,
                    QWidget* parent = nullptr);

    StudioMotionStyle style() const { return m_style; }
    // The clock the preview's time is read from (the wall clock unless set); it must outlive
    // the tile.
    void setClock(const foundation::Clock& clock);
    void setPalette(StudioMotionPalette palette);
    StudioMotionPalette motionPalette() const { return m_palette; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    bool isAnimating() const { return m_frames.isActive(); }
    double pressScale() const { return m_press.scale(); }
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
    const foundation::Clock* m_clock;
    QTimer m_frames;
    ui::EditorPressFeedback m_press;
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
