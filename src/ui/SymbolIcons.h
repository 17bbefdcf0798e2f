#pragma once

#include <string_view>
#include <vector>

#include <QColor>
#include <QPixmap>
#include <QRectF>

class QPainter;

namespace ui {

// Symbols are named as the interface design names them ("checkmark.circle.fill",
// "exclamationmark.triangle"); this is the one place that turns a name into a drawing.

// Stroke widths on the drawings' 24-unit grid, matching the weights the design asks for.
inline constexpr double kSymbolRegular = 2.0;
inline constexpr double kSymbolMedium = 2.15;
inline constexpr double kSymbolSemibold = 2.3;
inline constexpr double kSymbolBold = 2.6;

// Whether `name` has a drawing.
bool hasSymbol(std::string_view name);
// Every name that has a drawing, in the table's order.
std::vector<std::string_view> allSymbolNames();

// Draws the symbol scaled to fit `rect`, centred, in `color` (its alpha included). Filled
// drawings ignore `strokeWidth`. Returns false and draws nothing for a name without a drawing.
bool paintSymbol(QPainter& painter, std::string_view name, const QRectF& rect, const QColor& color,
                 double strokeWidth = kSymbolRegular);

// The symbol as a pixmap of `logicalSize` at `devicePixelRatio`; a null pixmap for an unknown
// name.
QPixmap symbolPixmap(std::string_view name, const QSize& logicalSize, const QColor& color,
                     double devicePixelRatio = 1.0, double strokeWidth = kSymbolRegular);

}  // namespace ui
