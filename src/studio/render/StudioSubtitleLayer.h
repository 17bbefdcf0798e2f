#pragma once

#include <QImage>
#include <QRectF>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "studio/captions/CaptionColors.h"
#include "studio/captions/KaraokeTimeline.h"
#include "studio/captions/SubtitleTimeline.h"
#include "studio/document/RecordingStudioLayout.h"
#include "studio/document/RecordingSubtitleCue.h"

class QPainter;

namespace studio::render {

// Shared with the caption samples of the Studio's sidebar, so both draw words alike.
// The painter set up for one word in `state`: its opacity, and its scale about the word's
// centre. Call between save() and restore().
void applyWordState(QPainter& painter, const QRectF& word, const SubtitleWordState& state);
// The rounded highlight behind a word drawn at `fontSize`.
void paintWordPill(QPainter& painter, const QRectF& word, double fontSize, const CaptionColor& color);
// The black edge around the letters of a look, as a share of the font size (0: none).
double captionOutlineShare(SubtitleLook look);

// What the caption layer of an export reads.
struct SubtitleLayerInputs {
    std::shared_ptr<const SubtitleTimeline> subtitles;  // none: no captions
    std::shared_ptr<const KaraokeTimeline> karaoke;     // none: no spoken-word timing
    SubtitleBarStyle style;
};

// The caption of a frame laid out: size, lines and bar, before it is drawn.
struct SubtitleBarLayout {
    double fontSize = 0;
    int layoutCount = 0;  // how many times the text was laid out to fit (1 … 3)
    int lineCount = 0;
    QSizeF barSize;
};

// Draws the caption bar of an exported frame, last over everything: the cue at the frame's
// source time in one of eight looks, with the spoken word lit, sliding in over 0.18 s and
// fading out over the last 0.16 s. The rendered bar is kept in a one-entry cache, so frames
// whose caption holds still only change its opacity and offset. One compositor, one thread.
class StudioSubtitleLayer {
public:
    explicit StudioSubtitleLayer(SubtitleLayerInputs inputs);

    // `fullCameraAmount` (0 … 1): how far a full-camera moment has moved the column from the
    // turn area to the whole canvas.
    void draw(QPainter& painter, const RecordingStudioLayout& layout, double fullCameraAmount, double time);
    // The fitting of a cue's text on a canvas, as draw() does it; none without a cue at `time`.
    std::optional<SubtitleBarLayout> measure(const RecordingStudioLayout& layout, double fullCameraAmount,
                                             double time) const;
    int renderedBarCount() const { return m_renderedBarCount; }

private:
    struct CaptionLayerKey {
        QString text;
        std::optional<std::vector<SubtitleWordState>> words;
        double fontSize = 0;
        double textWidth = 0;
        QRectF rect;
        QSize size;
        bool operator==(const CaptionLayerKey& other) const;
    };
    struct Cached {
        CaptionLayerKey key;
        QImage image;
    };

    SubtitleLayerInputs m_inputs;
    std::optional<Cached> m_cached;
    int m_renderedBarCount = 0;
};

}  // namespace studio::render
