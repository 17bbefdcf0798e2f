#pragma once

#include <QFont>

class QColor;
class QLabel;
class QString;
class QWidget;

// The small pieces of the Studio window's own chrome (its header, canvas bar and failure page)
// shared by the files that build them.
namespace studio::window_chrome {

// Sets the text colour of a label or button through its palette.
void setTextColor(QWidget* widget, const QColor& color);

// A label in the interface font.
QLabel* label(const QString& text, int pixelSize, QFont::Weight weight, const QColor& color, QWidget* parent);

}  // namespace studio::window_chrome
