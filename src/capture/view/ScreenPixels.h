#pragma once

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QScreen>
#include <vector>

namespace capture {

// The screen's pixels under a part of a region, read through Qt's own connection to the
// display server, so a read is ordered after everything Qt sent before it. Without a
// compositor nobody keeps the pixels under a window: what our windows showed stays on the
// screen after they went, until the windows beneath draw again. These reads tell when they did.
struct ScreenPart {
    QPointer<QScreen> screen;
    QRect local;  // in the screen's coordinates
    QImage pixels;
};

// The pixels now of `region` (global logical coordinates), one part per screen it meets.
std::vector<ScreenPart> readScreenParts(const QRegion& region);
// Whether anything in the parts differs from what they held (a screen gone counts as changed).
bool anyScreenPartChanged(const std::vector<ScreenPart>& before);
// How much of the parts (0 to 1, by pixels) still holds what it held; 0 once a screen went.
double unchangedShareOfScreenParts(const std::vector<ScreenPart>& before);

}  // namespace capture
