// The pictures the camera section's tiles draw, made from a small scripted camera movie on a
// model over fakes: the still a third of the way in, the person cut out of it, and the six
// graded looks; what a movie without a person, an unreadable movie and a cancelled run leave.

#include <gtest/gtest.h>

#include "platform/fake/FakeImageAnalysis.h"
#include "studio/inspector/StudioCameraPreviews.h"
#include "studio/model/StudioModelHarness.h"
#include "support/QtTestApplication.h"

namespace studio::testing {
namespace {

using render::StudioCameraLook;

QImage filled(QColor color, QSize size = {64, 48}) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

class CameraPreviewsTest : public StudioModelTest {
protected:
    void SetUp() override {
        StudioModelTest::SetUp();
        testing_support::ensureApplication();
    }
    void TearDown() override {
        previews.reset();
        state.reset();
        StudioModelTest::TearDown();
    }

    // A loaded recording with a camera movie whose frames at 0, 1, 2, 3 s are grey but the one
    // at 2 s (a third of its 6 s), which is `shown`.
    RecordingStudioModel& openWithCamera(QColor shown, double cameraSeconds = 6) {
        session = makeSession({.seconds = 6, .camera = true});
        const fs::path movie = session / "camera.mov";
        movieReader.setMovie(movie, {.pixelWidth = 64, .pixelHeight = 48, .duration = cameraSeconds, .hasVideo = true});
        std::vector<platform::MovieFrame> frames;
        for (int second = 0; second < 4; ++second)
            frames.push_back({filled(second == 2 ? shown : QColor(128, 128, 128)), double(second)});
        movieReader.setFrames(movie, std::move(frames));
        StudioModelServices made = services();
        made.imageAnalysis = &analysis;
        auto screenPlayer = std::make_unique<platform::FakeMoviePlayer>();
        auto cameraPlayer = std::make_unique<platform::FakeMoviePlayer>();
        screen = screenPlayer.get();
        camera = cameraPlayer.get();
        screen->setFileDuration(session / "screen.mov", 6);
        camera->setFileDuration(movie, cameraSeconds);
        model = std::make_unique<RecordingStudioModel>(session, made, std::move(screenPlayer), std::move(cameraPlayer));
        model->load();
        settle();
        EXPECT_TRUE(model->isLoaded()) << model->loadError().value_or("");
        state = std::make_unique<StudioCameraSidebarState>();
        previews = std::make_unique<StudioCameraPreviews>(*model, *state);
        return *model;
    }

    platform::FakeImageAnalysis analysis;
    fs::path session;
    std::unique_ptr<StudioCameraSidebarState> state;
    std::unique_ptr<StudioCameraPreviews> previews;
};

TEST_F(CameraPreviewsTest, TheStillItsCutOutAndTheSixLooksArriveInTurn) {
    openWithCamera(QColor(200, 150, 120));
    std::vector<std::string> arrivals;
    QObject::connect(state.get(), &StudioCameraSidebarState::picturesChanged, [&] {
        if (state->cameraLookFrames().size() == kStudioCameraLooks.size()) {
            arrivals.push_back("looks");
        } else if (state->cameraCutFrame()) {
            arrivals.push_back("cut-out");
        } else if (state->cameraFaceFrame()) {
            arrivals.push_back("still");
        }
    });
    previews->loadCameraPreviews();
    settle();
    EXPECT_EQ(arrivals, (std::vector<std::string>{"still", "cut-out", "looks"}));

    ASSERT_TRUE(state->cameraFaceFrame());
    const QImage& still = *state->cameraFaceFrame();
    EXPECT_EQ(still.size(), QSize(64, 48));
    EXPECT_EQ(QColor(still.pixel(10, 10)), QColor(200, 150, 120)) << "the frame a third of the way in";

    // The fake person stands in the middle of the lower part: the corners are cleared.
    ASSERT_TRUE(state->cameraCutFrame());
    EXPECT_EQ(state->cameraCutFrame()->size(), still.size());
    EXPECT_EQ(qAlpha(state->cameraCutFrame()->pixel(0, 0)), 0);
    EXPECT_GT(qAlpha(state->cameraCutFrame()->pixel(32, 40)), 200);

    const auto& looks = state->cameraLookFrames();
    ASSERT_EQ(looks.size(), kStudioCameraLooks.size());
    EXPECT_EQ(looks.at(StudioCameraLook::natural), still) << "the natural look is the still itself";
    const QColor mono = looks.at(StudioCameraLook::mono).pixel(10, 10);
    EXPECT_EQ(mono.red(), mono.green());
    EXPECT_EQ(mono.green(), mono.blue());
    const QColor warm = looks.at(StudioCameraLook::warm).pixel(10, 10);
    const QColor cool = looks.at(StudioCameraLook::cool).pixel(10, 10);
    EXPECT_GT(warm.red() - warm.blue(), cool.red() - cool.blue());
    for (const auto& [look, picture] : looks) EXPECT_EQ(picture.size(), still.size());
    EXPECT_EQ(analysis.lastQuality(), platform::PersonSegmentationQuality::accurate);
}

TEST_F(CameraPreviewsTest, WhatAMovieWithoutAPersonOrWithoutLengthLeaves) {
    openWithCamera(QColor(90, 120, 200));
    analysis.setMask(std::nullopt);
    previews->loadCameraPreviews();
    settle();
    EXPECT_TRUE(state->cameraFaceFrame());
    EXPECT_EQ(state->cameraLookFrames().size(), kStudioCameraLooks.size());
    EXPECT_FALSE(state->cameraCutFrame()) << "no person, no cut-out";

    // A movie that no longer has a length: no still, no looks, the cut-out as it was.
    const QImage earlierCut = filled(Qt::red, {8, 8});
    state->setCameraCutFrame(earlierCut);
    movieReader.setMovie(session / "camera.mov", {.pixelWidth = 64, .pixelHeight = 48, .duration = 0.0, .hasVideo = true});
    previews->loadCameraPreviews();
    settle();
    EXPECT_FALSE(state->cameraFaceFrame());
    EXPECT_TRUE(state->cameraLookFrames().empty());
    ASSERT_TRUE(state->cameraCutFrame());
    EXPECT_EQ(*state->cameraCutFrame(), earlierCut);
    EXPECT_EQ(previews->runs(), 2);
}

TEST_F(CameraPreviewsTest, ANewerRunReplacesTheResultsAndACancelledOneStoresNothing) {
    openWithCamera(QColor(200, 150, 120));
    previews->loadCameraPreviews();
    previews->cancel();
    settle();
    EXPECT_FALSE(state->cameraFaceFrame()) << "cancelled while waiting for its still";
    EXPECT_EQ(analysis.callCount(), 0);

    // Two runs in a row (a new screen movie while shown): the second one's pictures stay.
    previews->loadCameraPreviews();
    settle();
    std::vector<platform::MovieFrame> frames{{filled(QColor(30, 160, 60)), 0.0}};
    movieReader.setFrames(session / "camera.mov", std::move(frames));
    previews->loadCameraPreviews();
    settle();
    ASSERT_TRUE(state->cameraFaceFrame());
    EXPECT_EQ(QColor(state->cameraFaceFrame()->pixel(5, 5)), QColor(30, 160, 60));
    EXPECT_EQ(QColor(state->cameraLookFrames().at(StudioCameraLook::natural).pixel(5, 5)), QColor(30, 160, 60));
}

TEST_F(CameraPreviewsTest, ARecordingWithoutCameraVideoStartsNoRun) {
    RecordingStudioModel& studio = openLoaded(makeSession({.seconds = 6}, "2025-03-05-14-07-20"));
    ASSERT_FALSE(studio.hasCameraVideo());
    StudioCameraSidebarState bare;
    StudioCameraPreviews none(studio, bare);
    none.loadCameraPreviews();
    settle();
    EXPECT_EQ(none.runs(), 0);
    EXPECT_FALSE(bare.cameraFaceFrame());
}

}  // namespace
}  // namespace studio::testing
