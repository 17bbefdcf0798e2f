#include "annotation/editor/view/CardRowTitle.h"

#include "ui/DesignTokens.h"

namespace annotation {

CardRowTitle::CardRowTitle(const std::string& title, QWidget* parent)
    : ui::TokenLabel(QString::fromStdString(title), ui::tokens::textPrimary, parent) {
    setFont(ui::interfaceFont(13, QFont::Normal));
}

}  // namespace annotation
