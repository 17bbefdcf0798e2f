#include "library/view/LibraryLayout.h"

#include <algorithm>
#include <cmath>

#include "library/CaptureLibraryThumbnails.h"

namespace library {

GridColumns gridColumns(double offeredWidth, LibraryLayout layout) {
    const double usable = std::max(196.0, offeredWidth - 16);
    const double column = layout == LibraryLayout::sheet ? 184 : 236;
    const int count = std::max(1, static_cast<int>(std::floor((usable + kGridSpacing) / column)));
    return {count, (usable - (count - 1) * kGridSpacing) / count};
}

namespace {

QSizeF gridContentSize(double width, const GridColumns& columns, int count, double bottomInset) {
    const int rows = (count + columns.count - 1) / columns.count;
    const double cards = rows > 0 ? rows * (cardHeight(columns.width) + kGridSpacing) - kGridSpacing : 0;
    const double used = columns.count * columns.width + (columns.count - 1) * kGridSpacing + 2 * kGridInset;
    return {std::max(width, used), kGridInset + cards + kGridInset + bottomInset};
}

}  // namespace

GridPlan gridPlan(QSizeF area, double scrollBarWidth, int count, double bottomInset, LibraryLayout layout) {
    GridPlan plan;
    plan.columns = gridColumns(area.width(), layout);
    plan.contentSize = gridContentSize(area.width(), plan.columns, count, bottomInset);
    if (plan.contentSize.height() <= area.height()) return plan;
    const double width = area.width() - scrollBarWidth;
    plan.showsScrollBar = true;
    plan.columns = gridColumns(width, layout);
    plan.contentSize = gridContentSize(width, plan.columns, count, bottomInset);
    return plan;
}

double cardThumbnailHeight(double width) {
    return width * CaptureLibraryThumbnails::kCardFrame.height() / CaptureLibraryThumbnails::kCardFrame.width();
}

double cardHeight(double width) { return cardThumbnailHeight(width) + 38; }

namespace {

// The four kind colours, made once, on first use.
struct KindTints {
    QColor screenshot = QColor::fromRgbF(0.45F, 0.68F, 1.0F);
    QColor video = QColor::fromRgbF(1.0F, 0.48F, 0.45F);
    QColor motion = QColor::fromRgbF(1.0F, 0.72F, 0.3F);
    QColor gif = QColor::fromRgbF(0.72F, 0.6F, 1.0F);
};

const KindTints& kindTints() {
    static const KindTints tints;
    return tints;
}

}  // namespace

std::string filterTitle(std::optional<CaptureLibraryFilter> filter) {
    switch (filter.value_or(CaptureLibraryFilter::all)) {
        case CaptureLibraryFilter::all:
            return "All Captures";
        case CaptureLibraryFilter::screenshots:
            return "Screenshots";
        case CaptureLibraryFilter::recordings:
            return "Recordings";
        case CaptureLibraryFilter::motion:
            return "Motion";
        case CaptureLibraryFilter::gifs:
            return "GIFs";
    }
    return "All Captures";
}

std::string filterSymbol(CaptureLibraryFilter filter) {
    switch (filter) {
        case CaptureLibraryFilter::all:
            return "square.stack.3d.up";
        case CaptureLibraryFilter::screenshots:
            return "photo.on.rectangle";
        case CaptureLibraryFilter::recordings:
            return "video";
        case CaptureLibraryFilter::motion:
            return "film";
        case CaptureLibraryFilter::gifs:
            return "sparkles.rectangle.stack";
    }
    return {};
}

QColor kindTint(CaptureLibraryFilter filter) {
    switch (filter) {
        case CaptureLibraryFilter::screenshots:
            return kindTints().screenshot;
        case CaptureLibraryFilter::recordings:
            return kindTints().video;
        case CaptureLibraryFilter::motion:
            return kindTints().motion;
        case CaptureLibraryFilter::gifs:
            return kindTints().gif;
        case CaptureLibraryFilter::all:
            break;
    }
    return {};
}

EmptyState emptyState(std::optional<CaptureLibraryFilter> filter, const std::string& searchText,
                      bool isLoading, bool hasItems, const std::string& shortcutText) {
    if (isLoading && !hasItems) return {"Loading\u2026", "hourglass", "Gathering your captures."};
    if (!searchText.empty()) {
        return {"No results for \u201C" + searchText + "\u201D", "magnifyingglass",
                "Try another name, or clear the search."};
    }
    switch (filter.value_or(CaptureLibraryFilter::all)) {
        case CaptureLibraryFilter::screenshots:
            return {"No screenshots yet", "photo.on.rectangle", "Every screenshot you take is kept here."};
        case CaptureLibraryFilter::recordings:
            return {"No recordings yet", "video", "Recordings are kept here, ready to edit."};
        case CaptureLibraryFilter::motion:
            return {"No Motion videos yet", "film",
                    "Open a screenshot, switch to Motion and export: the video lands here."};
        case CaptureLibraryFilter::gifs:
            return {"No GIFs yet", "sparkles.rectangle.stack",
                    "Press " + shortcutText + ", pick an area and choose GIF."};
        case CaptureLibraryFilter::all:
            break;
    }
    return {"No captures yet", "sparkles",
            "Screenshots, recordings and GIFs land here the moment you take them. Press " + shortcutText +
                " from anywhere."};
}

}  // namespace library
