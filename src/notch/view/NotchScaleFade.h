#pragma once

#include "ui/widgets/ScaleFade.h"

namespace notch {

// The notch's controls come and go with the kit's scale-and-fade transition.
class NotchScaleFade final : public ui::ScaleFade {
public:
    using ui::ScaleFade::ScaleFade;
};

}  // namespace notch
