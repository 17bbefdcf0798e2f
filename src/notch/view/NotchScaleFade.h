#pragma once

#include "ui/widgets/AppearTransition.h"

namespace notch {

// The notch's controls come and go with the kit's scale-and-fade transition, on the notch's
// own clock: grown from `hiddenScale` about their centre, eased over 0.12 s, only faded under
// reduce motion, the first change at once.
class NotchScaleFade final : public ui::AppearTransition {
    Q_OBJECT

public:
    NotchScaleFade(QWidget& widget, double hiddenScale, const foundation::Clock& clock, bool reduceMotion)
        : ui::AppearTransition(&widget, {.hiddenScale = hiddenScale,
                                         .reduced = Reduced::fadeOnly,
                                         .start = Start::afterFirstChange,
                                         .clock = &clock,
                                         .reduceMotion = reduceMotion}) {}
};

}  // namespace notch
