#pragma once

#include <string>

#include <QColor>
#include <QSizeF>

#include "library/CaptureLibraryItem.h"
#include "library/CaptureLibraryModel.h"

namespace library {

// Where a Library view lives: the Library window, or the notch's Library sheet (narrower
// columns, no Settings page, no new-capture button). No surface shows the Library as a strip
// of cards, so there is no such layout, nor the pieces only a strip would hold: strip cards
// with their kind tag, the new-capture tile, the filter capsule and the gear button.
enum class LibraryLayout { window, sheet };

// The grid's columns for an offered width: usable width max(196, W − 16), as many columns of at
// least 184 (sheet) or 236 (window) with 16 between them as fit, at least one.
struct GridColumns {
    int count = 1;
    double width = 196;
};
GridColumns gridColumns(double offeredWidth, LibraryLayout layout);
inline constexpr double kGridSpacing = 16;
inline constexpr double kGridInset = 8;

// The grid laid out in `area`, the scroll view's size with no scroll bar, for `count` cards and
// `bottomInset` below the last row. The scroll bar shows when the cards laid out over the whole
// width are taller than the area; the columns then share the width the bar leaves. Only the
// area decides, never whether a bar shows now, so a bar coming or going cannot change the width
// the columns were made for.
struct GridPlan {
    GridColumns columns;
    bool showsScrollBar = false;
    QSizeF contentSize;
};
GridPlan gridPlan(QSizeF area, double scrollBarWidth, int count, double bottomInset, LibraryLayout layout);

// A card `width` wide: its thumbnail keeps 196 : 110 and 38 points of text sit below.
double cardThumbnailHeight(double width);
double cardHeight(double width);
// The hover bar's Copy button shows its title from this card width on.
inline constexpr double kCopyTitleMinWidth = 170;

// Titles, symbols and tints of the sidebar's filter rows.
std::string filterTitle(std::optional<CaptureLibraryFilter> filter);
std::string filterSymbol(CaptureLibraryFilter filter);
QColor kindTint(CaptureLibraryFilter filter);

// What the grid area says when it shows no card: loading, a search without results, or no
// captures of the chosen kind (with the capture shortcut, "Alt+1", where it helps).
struct EmptyState {
    std::string title;
    std::string symbol;
    std::string detail;
};
EmptyState emptyState(std::optional<CaptureLibraryFilter> filter, const std::string& searchText,
                      bool isLoading, bool hasItems, const std::string& shortcutText);

}  // namespace library
