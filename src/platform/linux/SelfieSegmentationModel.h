#pragma once

#include <span>

namespace platform {

// The person-segmentation network compiled into the program: an ONNX graph taking one RGB
// picture of 256 × 144 (NCHW, values 0 to 1) and giving the person's probability per pixel at
// the same size. Converted at build time from the landscape selfie-segmentation model
// (Apache-2.0; resources/models/ has its licence and notice).
std::span<const unsigned char> selfieSegmentationModel();

}  // namespace platform
