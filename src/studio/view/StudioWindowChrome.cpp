#include "studio/view/StudioWindowChrome.h"

#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QString>
#include <QWidget>

#include "ui/DesignTokens.h"

namespace studio::window_chrome {

void setTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

QLabel* label(const QString& text, int pixelSize, QFont::Weight weight, const QColor& color, QWidget* parent) {
    auto* made = new QLabel(text, parent);
    made->setFont(ui::interfaceFont(pixelSize, weight));
    setTextColor(made, color);
    return made;
}

}  // namespace studio::window_chrome
