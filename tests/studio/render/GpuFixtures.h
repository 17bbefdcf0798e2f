#pragma once

#include <QImage>
#include <cmath>
#include <memory>

#include "platform/GpuCompute.h"

namespace gpu_fixtures {

// The machine's compute device, a software one included (Mesa's lavapipe on the test
// machines); null when there is none, and the test then skips, saying so (ctest lists it as
// skipped, not passed).
inline std::shared_ptr<platform::GpuComputeDevice> device() {
    return platform::sharedGpuComputeDevice(platform::GpuDeviceChoice::includingSoftware);
}

// Peak signal-to-noise ratio of two pictures of one size over their four channels, in dB;
// infinite when they are the same.
inline double psnr(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (x.size() != y.size() || x.isNull()) return 0;
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = x.constScanLine(row);
        const auto* q = y.constScanLine(row);
        for (int i = 0; i < x.width() * 4; ++i) {
            const double d = double(p[i]) - double(q[i]);
            sum += d * d;
        }
    }
    const double mse = sum / (double(x.width()) * x.height() * 4);
    return mse == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace gpu_fixtures

#define KC_REQUIRE_GPU_DEVICE(device)                                                              \
    if (!(device))                                                                                 \
    GTEST_SKIP() << "no Vulkan compute device here, not even Mesa's software one (lavapipe, from " \
                    "mesa-vulkan-drivers): the GPU path is not tested"
