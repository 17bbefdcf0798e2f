#pragma once

#include <QImage>
#include <QSizeF>
#include <optional>

namespace studio::render {

// Resizes camera frames to the size they are drawn at, so grading, cut-out and drawing work on
// a small picture. Reduction averages the covered source area (no aliasing of a 4K camera in a
// small bubble); enlargement interpolates. Writes into one kept output picture while nobody
// else holds it. After a failure it answers nothing for the rest of the export. One compositor,
// one thread at a time.
class StudioCameraScaler {
public:
    // The frame at `target` rounded (halves away from zero); none below 2 pixels a side, for a
    // frame that isn't 32-bit, or once failed. The source itself when it has that size already.
    std::optional<QImage> scale(const QImage& source, QSizeF target);

    bool failed() const { return m_failed; }

private:
    bool m_failed = false;
    QImage m_output;
};

// The area average of `source` (ARGB32 premultiplied) into all of `out`, which is no larger on
// either axis. Exposed for the motion-blur source reduction and its tests.
void areaReduce(const QImage& source, QImage& out);

// `source` (ARGB32 premultiplied, or a player's RGBA8888 read as its premultiplied copy would
// be, at least 2 × 2) halved into `out` (ARGB32 premultiplied), made floor(w / 2) × floor(h / 2):
// each pixel the mean of its 2 × 2 block (rows averaged, then columns, each rounded up), a last
// odd row or column left out. A tenth of areaReduce's cost, for pictures that are reduced again
// as they are drawn (the preview's screen).
void halveReduce(const QImage& source, QImage& out);

}  // namespace studio::render
