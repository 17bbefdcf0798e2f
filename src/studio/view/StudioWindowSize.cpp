#include "studio/view/StudioWindowSize.h"

#include <algorithm>

namespace studio {

namespace {

constexpr QSize kWantedContent(1360, 860);
constexpr QSize kMinimumContent(1000, 720);

}  // namespace

StudioWindowSize studioWindowSize(const QRect& workArea, const QMargins& frame, int menuBar, QSize contentMinimum) {
    const QSize room(std::max(0, workArea.width() - frame.left() - frame.right()),
                     std::max(0, workArea.height() - frame.top() - frame.bottom() - menuBar));
    const QSize least = kMinimumContent.expandedTo(contentMinimum).boundedTo(room);
    const QSize content = kWantedContent.expandedTo(least).boundedTo(room);
    StudioWindowSize fit;
    fit.minimum = least + QSize(0, menuBar);
    const QSize window = content + QSize(0, menuBar);
    // Centred in the work area, frame included.
    const QSize framed = window + QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QPoint corner(workArea.left() + (workArea.width() - framed.width()) / 2 + frame.left(),
                        workArea.top() + (workArea.height() - framed.height()) / 2 + frame.top());
    fit.geometry = QRect(corner, window);
    return fit;
}

}  // namespace studio
