#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QRectF>
#include <functional>
#include <optional>
#include <string>

#include "studio/captions/CaptionColors.h"
#include "ui/widgets/EditorChrome.h"
#include "studio/document/RecordingSubtitleCue.h"

class QPainter;

namespace studio {

// How much larger or smaller a look draws its words than the classic look.
double captionLookSizeFactor(SubtitleLook look);
// The karaoke moment a preset's sample is frozen at, over the words "Hello" and "there".
KaraokeTimeline::Line captionSampleLine(SubtitlePreset preset);

// The picture behind a sample: the recording's still filling the rect, darkened by 18 %, or a
// grey gradient without one.
void paintCaptionBackdrop(QPainter& painter, const QRectF& rect, const QImage& frame);
// "Hello there" as `preset` draws it (its look and font, with the words at its sample moment),
// centred in `rect`.
void paintCaptionPresetSample(QPainter& painter, const QRectF& rect, const SubtitleBarStyle& style,
                              SubtitlePreset preset);
// "Hello there" in `look`, with the style's colours and font, centred in `rect`.
void paintCaptionLookSample(QPainter& painter, const QRectF& rect, const SubtitleBarStyle& style,
                            SubtitleLook look);

// A selectable button that draws a caption sample over the recording's still: the style it
// samples and the still are handed in, the drawing is the subclass's.
class CaptionSampleButton : public QAbstractButton {
    Q_OBJECT
public:
    void setSample(const SubtitleBarStyle& style, const QImage& frame);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    bool isHovered() const { return m_hover->isHovered(); }
    // The hover as it eases in and out over 0.12 s: 0 … 1.
    double hoverAmount() const { return m_hover->value(); }

protected:
    CaptionSampleButton(const std::string& title, QWidget* parent);
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    const SubtitleBarStyle& sampleStyle() const { return m_style; }
    const QImage& frame() const { return m_frame; }

private:
    SubtitleBarStyle m_style;
    QImage m_frame;
    bool m_selected = false;
    ui::EditorHoverFade* m_hover;
};

// A style tile of the captions section: a tiny caption frozen at the preset's telling moment
// over the recording's still, and the preset's title; outlined in the accent when selected.
class CaptionPresetTile : public CaptionSampleButton {
    Q_OBJECT
public:
    explicit CaptionPresetTile(SubtitlePreset preset, QWidget* parent = nullptr);
    SubtitlePreset preset() const { return m_preset; }
    QSize sizeHint() const override { return {72, 58}; }
    QSize minimumSizeHint() const override { return {10, 58}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SubtitlePreset m_preset;
};

// A look card: "Hello there" drawn in one look over the still, 50 high, the look's name under
// it; the selected card has an accent border and an accent name.
class CaptionLookCard : public CaptionSampleButton {
    Q_OBJECT
public:
    explicit CaptionLookCard(SubtitleLook look, QWidget* parent = nullptr);
    SubtitleLook look() const { return m_look; }
    QSize sizeHint() const override { return {120, 50 + 6 + 16}; }
    QSize minimumSizeHint() const override { return {10, 50 + 6 + 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SubtitleLook m_look;
};

// A row of colour dots choosing a caption colour: "Auto" shows `automatic` and an "A" until
// chosen, the chosen dot a check mark in black or white, whichever reads on it.
class CaptionSwatches : public QWidget {
    Q_OBJECT
public:
    explicit CaptionSwatches(QWidget* parent = nullptr);
    std::function<void(SubtitleColor)> onSelect;
    void setSelection(SubtitleColor color);
    SubtitleColor selection() const { return m_selection; }
    void setAutomatic(const CaptionColor& color);
    // The swatch under a point, for clicks.
    std::optional<SubtitleColor> colorAt(QPointF point) const;
    QRectF swatchRect(std::size_t index) const;
    // Black on light colours (luminance above 0.6), white on the others.
    static CaptionColor contrastColor(const CaptionColor& color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    SubtitleColor m_selection = SubtitleColor::automatic;
    CaptionColor m_automatic = captionColors::white;
};

}  // namespace studio
