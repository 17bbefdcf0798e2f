#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/GpuCompute.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// A device folder holding exactly the given files (paths relative to it); the answer for it.
bool answerFor(const std::vector<std::string>& files) {
    QTemporaryDir folder;
    const fs::path root = folder.path().toStdString();
    for (const auto& file : files) {
        fs::create_directories((root / file).parent_path());
        std::ofstream(root / file).put('\n');
    }
    return hasGpuDeviceFiles(root);
}

TEST(GpuDeviceFiles, aRenderNodeOrAVendorsDeviceFileMeansAGpu) {
    EXPECT_TRUE(answerFor({"dri/renderD128"}));
    EXPECT_TRUE(answerFor({"dri/card0", "dri/renderD129"}));
    EXPECT_TRUE(answerFor({"nvidia0", "nvidiactl"}));
    EXPECT_TRUE(answerFor({"dxg"}));
}

TEST(GpuDeviceFiles, withoutOneThereIsNoGpuToAskFor) {
    EXPECT_FALSE(answerFor({}));
    EXPECT_FALSE(answerFor({"null", "shm/x"}));
    // A display controller alone (a virtual machine's, say) draws but does not compute.
    EXPECT_FALSE(answerFor({"dri/card0", "dri/by-path/platform-card"}));
    EXPECT_FALSE(answerFor({"nvidiactl"}));
    EXPECT_FALSE(hasGpuDeviceFiles("/nonexistent/devices"));
}

}  // namespace
}  // namespace platform
