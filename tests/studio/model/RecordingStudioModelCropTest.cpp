// The crop edit of the Studio model: the least crop, shaped and symmetric handle drags with the
// keys held, moves, and the one undoable "Crop Video" that commits a normalised frame.

#include <gtest/gtest.h>

#include "StudioModelHarness.h"

namespace studio::testing {
namespace {

using annotation::CropAspectRatio;
using annotation::CropHandle;

class StudioCropTest : public StudioModelTest {
protected:
    // A loaded model on a video of the given size whose held keys are `keys`.
    RecordingStudioModel& openCropping(int width = 1920, int height = 1080) {
        const fs::path url = makeSession({.width = width, .height = height});
        StudioModelServices made = services();
        made.keyboardModifiers = [this] { return keys; };
        auto screenPlayer = std::make_unique<platform::FakeMoviePlayer>();
        screen = screenPlayer.get();
        screen->setFileDuration(url / "screen.mov", 10);
        model = std::make_unique<RecordingStudioModel>(url, std::move(made), std::move(screenPlayer),
                                                       std::make_unique<platform::FakeMoviePlayer>());
        model->load();
        settle();
        EXPECT_TRUE(model->isLoaded());
        model->beginVideoCrop();
        EXPECT_TRUE(model->isCroppingVideo());
        return *model;
    }

    static void expectRect(const UnitRect& actual, const UnitRect& expected) {
        EXPECT_NEAR(actual.x, expected.x, 1e-9);
        EXPECT_NEAR(actual.y, expected.y, 1e-9);
        EXPECT_NEAR(actual.width, expected.width, 1e-9);
        EXPECT_NEAR(actual.height, expected.height, 1e-9);
    }

    Qt::KeyboardModifiers keys = Qt::NoModifier;
};

TEST_F(StudioCropTest, TheFrameNeverGetsNarrowerThan24VideoPixels) {
    // On a 4K video 24 pixels are 0.00625 of the width, less than the screenshot crop allows.
    for (const auto& [width, height] : {std::pair{1920, 1080}, std::pair{3840, 2160}}) {
        SCOPED_TRACE(width);
        RecordingStudioModel& studio = openCropping(width, height);
        studio.dragVideoCropHandle(CropHandle::right, {-0.5, 0.5});
        EXPECT_EQ(studio.videoCropPixelSize(), QSizeF(24, height));
        studio.dragVideoCropHandle(CropHandle::top, {0.3, 2});
        EXPECT_EQ(studio.videoCropPixelSize(), QSizeF(24, 24));
        model.reset();
    }
}

TEST_F(StudioCropTest, HandleDrags) {
    struct Case {
        const char* name;
        Qt::KeyboardModifiers keys;
        CropAspectRatio aspect;
        UnitRect start;
        CropHandle handle;
        UnitPoint to;
        UnitRect expected;
    };
    const UnitRect whole{0, 0, 1, 1};
    const UnitRect middle{0.2, 0.2, 0.4, 0.4};
    const std::vector<Case> cases{
        {"past the corner stops at the edge", Qt::NoModifier, CropAspectRatio::freeform, middle,
         CropHandle::bottomRight, {1.4, 1.2}, {0.2, 0.2, 0.8, 0.8}},
        // Against the anchor (1, 1): dx 1, dy 0.5, fitted to 9/16 of unit width per height.
        {"square corner", Qt::NoModifier, CropAspectRatio::square, whole, CropHandle::topLeft, {0, 0.5},
         {0.71875, 0.5, 0.28125, 0.5}},
        {"Alt about the centre", Qt::AltModifier, CropAspectRatio::freeform, middle, CropHandle::right, {0.7, 0.5},
         {0.1, 0.2, 0.6, 0.4}},
        {"Alt held to the centre's nearer edge", Qt::AltModifier, CropAspectRatio::freeform, middle, CropHandle::right,
         {1, 0.5}, {0, 0.2, 0.8, 0.4}},
        {"Ctrl+Shift about the centre", Qt::ControlModifier | Qt::ShiftModifier, CropAspectRatio::freeform, middle,
         CropHandle::right, {0.7, 0.5}, {0.1, 0.2, 0.6, 0.4}},
        {"Ctrl alone from the opposite side", Qt::ControlModifier, CropAspectRatio::freeform, middle,
         CropHandle::right, {0.7, 0.5}, {0.2, 0.2, 0.5, 0.4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingStudioModel& studio = openCropping();
        studio.setVideoCropAspect(c.aspect);
        studio.setWorkingVideoCropRect(c.start);
        keys = c.keys;
        studio.dragVideoCropHandle(c.handle, c.to);
        expectRect(studio.workingVideoCropRect(), c.expected);
        model.reset();
    }
    RecordingStudioModel& studio = openCropping();
    studio.setVideoCropAspect(CropAspectRatio::square);
    studio.dragVideoCropHandle(CropHandle::topLeft, {0, 0.5});
    EXPECT_EQ(studio.videoCropPixelSize(), QSizeF(540, 540));
}

TEST_F(StudioCropTest, MovesStayInsideTheVideo) {
    RecordingStudioModel& studio = openCropping();
    const UnitRect start{0.5, 0.1, 0.3, 0.3};
    studio.moveVideoCrop(start, QSizeF(0.5, -0.4));
    expectRect(studio.workingVideoCropRect(), {0.7, 0, 0.3, 0.3});
}

TEST_F(StudioCropTest, ShapesAndReset) {
    RecordingStudioModel& studio = openCropping();
    studio.setWorkingVideoCropRect({0.1, 0.1, 0.5, 0.5});
    studio.setVideoCropAspect(CropAspectRatio::freeform);
    expectRect(studio.workingVideoCropRect(), {0.1, 0.1, 0.5, 0.5});
    studio.resetVideoCrop();
    expectRect(studio.workingVideoCropRect(), {0, 0, 1, 1});
    studio.setVideoCropAspect(CropAspectRatio::square);
    expectRect(studio.workingVideoCropRect(), {0.21875, 0, 0.5625, 1});
    studio.setWorkingVideoCropRect({0, 0, 0.2, 0.2});
    studio.resetVideoCrop();
    expectRect(studio.workingVideoCropRect(), {0.21875, 0, 0.5625, 1});
    studio.cancelVideoCrop();
    EXPECT_FALSE(studio.isCroppingVideo());
    EXPECT_EQ(studio.videoCropAspect(), CropAspectRatio::freeform);
    EXPECT_EQ(studio.workingVideoCropRect(), studio.videoCropRect());
    // Outside the edit nothing moves the frame.
    studio.resetVideoCrop();
    studio.dragVideoCropHandle(CropHandle::left, {0.5, 0.5});
    EXPECT_EQ(studio.workingVideoCropRect(), (UnitRect{0, 0, 1, 1}));
    EXPECT_FALSE(studio.editUndoManager().canUndo());
}

TEST_F(StudioCropTest, CropVideoIsOneNormalisedStep) {
    RecordingStudioModel& studio = openCropping();
    studio.setWorkingVideoCropRect({0.75, 0.5, -0.5, -0.5});  // drawn backwards
    studio.applyVideoCrop();
    settle();
    EXPECT_FALSE(studio.isCroppingVideo());
    EXPECT_EQ(studio.videoCropRect(), (UnitRect{0.25, 0, 0.5, 0.5}));
    EXPECT_EQ(studio.editUndoManager().undoActionName(), "Crop Video");
    EXPECT_TRUE(studio.hasPendingProjectSave());

    // The same frame again closes the edit without a step.
    studio.beginVideoCrop();
    studio.applyVideoCrop();
    settle();
    EXPECT_FALSE(studio.isCroppingVideo());
    EXPECT_EQ(studio.editUndoManager().undoCount(), 1u);

    // A frame too thin to show is the whole video.
    studio.beginVideoCrop();
    studio.setWorkingVideoCropRect({0.3, 0.2, 0.00005, 0.5});
    studio.applyVideoCrop();
    settle();
    EXPECT_EQ(studio.videoCropRect(), (UnitRect{0, 0, 1, 1}));
    EXPECT_EQ(studio.editUndoManager().undoCount(), 2u);

    studio.undo();
    EXPECT_EQ(studio.videoCropRect(), (UnitRect{0.25, 0, 0.5, 0.5}));
    EXPECT_FALSE(studio.isCroppingVideo());
    studio.undo();
    EXPECT_EQ(studio.videoCropRect(), (UnitRect{0, 0, 1, 1}));
    studio.redo();
    EXPECT_EQ(studio.videoCropRect(), (UnitRect{0.25, 0, 0.5, 0.5}));
    EXPECT_EQ(studio.videoCropPixelSize(), QSizeF(960, 540));
}

TEST_F(StudioCropTest, ThePreviewShowsTheWholeFrameWhileTheCropToolIsOpen) {
    RecordingStudioModel& studio = openCropping();
    studio.setWorkingVideoCropRect({0.25, 0, 0.5, 0.5});
    studio.applyVideoCrop();
    settle();
    // Unzoomed, the preview centres on the crop.
    const PreviewViewport cropped = studio.previewViewport(1);
    EXPECT_EQ(cropped, (PreviewViewport{1, {0.5, 0.25}}));
    studio.beginVideoCrop();
    EXPECT_EQ(studio.previewViewport(1), (PreviewViewport{1, {0.5, 0.5}}));
    studio.cancelVideoCrop();
    EXPECT_EQ(studio.previewViewport(1), cropped);
}

TEST_F(StudioCropTest, TheEditShowsTheWholeVideoWithItsPadding) {
    RecordingStudioModel& studio = openCropping();
    RecordingStudioStyle style = studio.style();
    style.padding = 0.1;
    studio.setStyle(style);
    // 2 × 1080 × 0.1 / 0.8 = 270 more each way.
    EXPECT_EQ(studio.cropEditingCanvasSize(), QSizeF(2190, 1350));
    studio.cancelVideoCrop();
    EXPECT_EQ(studio.cropEditingCanvasSize(), studio.canvasSize());
    EXPECT_DOUBLE_EQ(studio.videoAspectRatio(), 16.0 / 9.0);
}

}  // namespace
}  // namespace studio::testing
