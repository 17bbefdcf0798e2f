#pragma once

#include <functional>
#include <vector>

#include <QString>

namespace studio {

// What the timeline's ruler draws in view: time labels one step apart (never at 0) and small
// dots between them, in viewport points (the scroll offset already taken off). A label reaching
// over an end of the strip is kept inside it; one wholly outside is left out. Only the steps
// inside the visible window are visited, however long the recording. Plain logic.
struct StudioTimelineRulerMarks {
    struct Label {
        double time = 0;
        QString text;
        double left = 0;  // the text box's left edge, kept inside the strip
    };

    double step = 0;   // seconds between labels; 0 when nothing is drawn
    int dotCount = 1;  // parts between two labels; 1: no dots
    std::vector<Label> labels;
    std::vector<double> dots;  // centres' x

    // The marks of a strip `width` points wide, for a recording of `duration` seconds at
    // `pointsPerSecond`, scrolled by `scrollX`. `textWidth` measures a label's text. Nothing
    // for a recording of 0.2 s or less, no scale, or a strip 60 points wide or narrower.
    [[nodiscard]] static StudioTimelineRulerMarks make(double duration, double pointsPerSecond, double scrollX,
                                                       double width,
                                                       const std::function<double(const QString&)>& textWidth);

    // The label step for a scale: the first of 0.1, 0.2, 0.5 s at least 220 points apart, else
    // the first of 1 s … 600 s at least 110 points apart, else 1800 s.
    [[nodiscard]] static double labelStep(double pointsPerSecond);
    // How many parts the dots cut a step into (the first candidate for the step's leading
    // digits whose parts are at least 40 points wide); 1 when none is.
    [[nodiscard]] static int dotCountFor(double step, double pointsPerSecond);
    // "1:05" from a step of a second upward, "1:05.5" below.
    [[nodiscard]] static QString labelText(double time, double step);
};

}  // namespace studio
