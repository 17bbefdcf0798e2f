// The window's editing state kept by the model: the part marked for export and the crop edit.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "studio/model/StudioModelHarness.h"

namespace studio::testing {
namespace {

class RecordingStudioModelWindowStateTest : public StudioModelTest {};

TEST_F(RecordingStudioModelWindowStateTest, ThePartIsHeldInsideTheRecordingAndANonFiniteOneRefused) {
    auto& model = openLoaded(makeSession());
    int notices = 0;
    QObject::connect(&model, &RecordingStudioModel::propertyChanged, [&](StudioProperty property) {
        if (property == StudioProperty::exportRange) ++notices;
    });
    model.setExportRange(TimeRange{-2, 7});
    EXPECT_EQ(model.exportRange(), (TimeRange{0, 7}));
    model.setExportRange(TimeRange{0, 7});  // the same part: no notice
    model.setExportRange(TimeRange{std::nan(""), 3});
    model.setExportRange(TimeRange{1, std::numeric_limits<double>::infinity()});
    EXPECT_EQ(model.exportRange(), (TimeRange{0, 7}));
    EXPECT_EQ(notices, 1);
    model.setExportRange(TimeRange{2, 12});
    EXPECT_EQ(model.exportRange(), (TimeRange{2, 10}));
    model.setExportRange(std::nullopt);
    EXPECT_EQ(model.exportRange(), std::nullopt);
    EXPECT_EQ(notices, 3);
}

TEST_F(RecordingStudioModelWindowStateTest, CropModeAndShapeNotifyOnlyWhenChanged) {
    auto& model = openLoaded(makeSession());
    std::vector<StudioProperty> changes;
    QObject::connect(&model, &RecordingStudioModel::propertyChanged,
                     [&](StudioProperty property) { changes.push_back(property); });
    model.setCroppingVideo(false);
    model.setVideoCropAspect(annotation::CropAspectRatio::freeform);
    EXPECT_TRUE(changes.empty());
    model.setCroppingVideo(true);
    model.setVideoCropAspect(annotation::CropAspectRatio::square);
    EXPECT_EQ(changes, (std::vector{StudioProperty::isCroppingVideo, StudioProperty::videoCropAspect}));
    EXPECT_TRUE(model.isCroppingVideo());
    EXPECT_EQ(model.videoCropAspect(), annotation::CropAspectRatio::square);
}

}  // namespace
}  // namespace studio::testing
