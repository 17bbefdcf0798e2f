#pragma once

#include "ui/Motion.h"

namespace preview {

// The cards move with the interface's shared springs and eases.
using SpringValue = ui::SpringValue;
using EasedValue = ui::EasedValue;

}  // namespace preview
