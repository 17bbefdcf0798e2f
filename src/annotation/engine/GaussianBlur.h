#pragma once

#include "ui/GaussianBlur.h"

namespace annotation {

// The kit's Gaussian blur, which the engine's covers and the looks share.
using ui::gaussianBlur;

}  // namespace annotation
