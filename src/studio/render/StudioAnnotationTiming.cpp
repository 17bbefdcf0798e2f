#include "studio/render/StudioAnnotationTiming.h"

#include <QString>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>

namespace studio::render {

namespace {

int graphemeCount(const std::string& text) {
    const QString trimmed = QString::fromStdString(text).trimmed();
    if (trimmed.isEmpty()) return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, trimmed);
    int count = 0;
    while (finder.toNextBoundary() != -1) ++count;
    return count;
}

// Rises over `span` after the start, falls over `span` before the end.
double presence(double time, double start, double end, double span) {
    const double a = (time - start) / span;
    const double b = (end - time) / span;
    if (a < 1) return std::max(0.0, std::min(a, b));
    if (b < 1) return std::max(0.0, b);
    return 1;
}

}  // namespace

double rampDuration(const StudioAnnotation& mark) {
    const double cap = mark.effectiveAnimation() == StudioAnnotationAnimation::none ? 0.3 : 0.7;
    return std::min((mark.end - mark.start) / 3, cap);
}

double typingDuration(const StudioAnnotation& mark) {
    const double ramp = rampDuration(mark);
    return std::min(std::max(ramp, 0.065 * graphemeCount(mark.text)), 0.4 * (mark.end - mark.start));
}

double entranceDuration(const StudioAnnotation& mark) {
    if (mark.effectiveAnimation() == StudioAnnotationAnimation::typewriter) {
        return std::max(typingDuration(mark), rampDuration(mark));
    }
    return rampDuration(mark);
}

StudioAnnotationAnimationState animationState(const StudioAnnotation& mark, double time) {
    if (time < mark.start || time > mark.end) return {0, 0, 0, 1, 0};
    const double ramp = rampDuration(mark);
    if (ramp <= 0.0001) return {};
    const double p = presence(time, mark.start, mark.end, ramp);
    const double e = 1 - std::pow(1 - p, 3);
    StudioAnnotationAnimationState state;
    switch (mark.effectiveAnimation()) {
        case StudioAnnotationAnimation::none: state.opacity = p; break;
        case StudioAnnotationAnimation::fade: state.opacity = e; break;
        case StudioAnnotationAnimation::rise:
            state.opacity = e;
            state.offsetY = 0.035 * (1 - e);
            break;
        case StudioAnnotationAnimation::pop: {
            const double q = p - 1;
            state.opacity = std::min(1.6 * p, 1.0);
            state.scale = 0.85 + 0.15 * (1 + 2.70158 * q * q * q + 1.70158 * q * q);
            break;
        }
        case StudioAnnotationAnimation::slide:
            state.opacity = e;
            state.offsetX = -0.06 * (1 - e);
            break;
        case StudioAnnotationAnimation::typewriter: {
            state.opacity = e;
            const double typing = typingDuration(mark);
            state.reveal = typing <= 0.0001 ? 1 : presence(time, mark.start, mark.end, typing);
            break;
        }
    }
    return state;
}

QString typedText(const QString& text, double reveal) {
    if (!(reveal < 1)) return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1) ++count;
    const int shown = static_cast<int>(std::floor(count * std::max(reveal, 0.0)));
    finder.toStart();
    qsizetype end = 0;
    for (int i = 0; i < shown; ++i) end = finder.toNextBoundary();
    return text.left(end);
}

bool isVisible(const StudioAnnotation& mark, double time) { return animationState(mark, time).opacity > 0.001; }

}  // namespace studio::render
