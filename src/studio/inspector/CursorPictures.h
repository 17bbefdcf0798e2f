#pragma once

#include <QColor>
#include <QPointF>
#include <QVariantAnimation>
#include <QWidget>

#include "studio/document/CursorStyle.h"
#include "ui/widgets/EditorControls.h"

class QPainter;

namespace studio {

// Draws the pointer of `style` with its hot spot at `tip`; `unit` sets its size (an arrow is
// about 1.05 units long, a dot 0.36 units across its radius). The system pointer, whose
// pictures belong to the recording, is drawn as a dark arrow edged in white.
void paintCursorShape(QPainter& painter, CursorStyle style, QPointF tip, double unit);

// A choice tile whose glyph is the small picture of one pointer style.
class CursorStyleTile : public ui::ChoiceTile {
    Q_OBJECT
public:
    CursorStyleTile(CursorStyle style, const std::string& title, bool isSelected, QWidget* parent = nullptr);
    CursorStyle style() const { return m_style; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CursorStyle m_style;
};

// The decorative picture of the drawn pointer at the top of the cursor section: a rounded card
// 88 high with the pointer at its size, leaning when it tilts, and, while ripples are shown, a
// ring that keeps spreading from it. A hidden pointer shows as a faint outline. Changes of
// size and style ease in; the ripple starts when the card comes on screen.
class StudioCursorPreview : public QWidget {
    Q_OBJECT
public:
    struct Look {
        double scale = 1.7;
        CursorStyle style = CursorStyle::mac;
        bool tilts = true;
        bool squishes = true;
        bool showsRipple = false;
        bool isHidden = false;
    };
    explicit StudioCursorPreview(Look look, QWidget* parent = nullptr);
    const Look& look() const { return m_look; }
    void setLook(Look look);
    bool ripples() const { return m_ripples; }
    QSize sizeHint() const override { return {300, 88}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Look m_look;
    bool m_ripples = false;
    QVariantAnimation m_ripple;
};

}  // namespace studio
