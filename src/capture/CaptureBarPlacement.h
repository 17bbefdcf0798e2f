#pragma once

#include <optional>
#include <vector>

#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <QSizeF>

namespace capture {

// Where the capture bar and the menus hanging from it stand on one display. Every value is in
// display-local points (origin top left, y down), the space of the selection and of the
// chrome. A size of exactly 0 × 0 has not been measured yet.
struct CaptureBarLayoutInput {
    QSizeF display{0, 0};     // W × H
    double topInset = 0;      // T: the top panel (or a camera housing)
    double bottomInset = 0;   // B: a taskbar along the bottom edge
    QRectF selection;         // S
    QSizeF barSize{0, 0};
    QSizeF menuSize{0, 0};
    QSizeF ratioMenuSize{0, 0};
    std::optional<QRectF> chipFrame;  // of the chip or tile that opened the open menu
    QRectF ratioTileFrame;
};

// The height a taskbar takes at the bottom: the whole frame's bottom below the visible
// frame's, at least 0.
double bottomInset(const QRectF& frame, const QRectF& visibleFrame);

// The bar: centred under the selection, 14 pt below it when it fits above the taskbar, else
// 14 pt above it when that stays 52 pt clear of the top panel, else inside it, its lower edge
// 32 pt above the selection's bottom (or the taskbar's margin). Held 14 pt inside the sides.
// An unmeasured bar counts as 600 × 78.
QPointF barCenter(const CaptureBarLayoutInput& in);
// Whether the open menu hangs above the bar (ties open above). An unmeasured bar counts 0 × 0.
bool menuOpensAbove(const CaptureBarLayoutInput& in);
// The height the device menu may take, at least 120.
double menuMaxHeight(const CaptureBarLayoutInput& in);
// The open timer or device menu: under its chip (else flush with the bar's left edge), 8 pt
// off the bar, 12 pt inside the sides. An unmeasured menu counts as 260 × 120.
QPointF menuCenter(const CaptureBarLayoutInput& in);
// The ratio menu: 18 pt under the ratio tile, 12 pt inside the sides. Unmeasured: 260 × 220.
QPointF ratioMenuCenter(const CaptureBarLayoutInput& in);

// A rectangle of `size` centred on `center`.
QRectF centeredRect(QPointF center, QSizeF size);

// The pixels where a click belongs to the chrome: each reported rectangle grown by 2 pt, its
// minimum edges in and its maximum edges out.
inline constexpr double kChromeHitSlop = 2;
bool chromeContains(const std::vector<QRectF>& rects, QPointF point);
QRegion chromeRegion(const std::vector<QRectF>& rects);

}  // namespace capture
