#pragma once

#include <string>

#include "ui/widgets/InspectorViews.h"

namespace annotation {

// The title that starts an option row of the editor's panels: 13, regular, in the primary
// text colour.
class CardRowTitle : public ui::TokenLabel {
    Q_OBJECT

public:
    explicit CardRowTitle(const std::string& title, QWidget* parent = nullptr);
};

}  // namespace annotation
