#include "app/PreviewModule.h"

#include <gtest/gtest.h>

#include "ModulesOnFakes.h"
#include "recorder/CaptureManifest.h"
#include "recorder/PointerCaptureFile.h"
#include "studio/export/RecordingSessionRenderer.h"

namespace app {
namespace {

using PreviewModuleTest = ModulesTest;

// The Library's and the cards' renders draw the system's arrow wherever a recording names no
// cursor picture of its own, as the Studio does.
TEST_F(PreviewModuleTest, RendersOfSavedRecordingsDrawTheArrowWhereTheRecordingHasNoCursorPicture) {
    const auto services = modules().preview.studios().sessionRendererServices();
    ASSERT_TRUE(services.fallbackPointer);
    EXPECT_EQ(services.fallbackPointer->artworkID, "pointer-default");
    EXPECT_FALSE(services.fallbackPointer->imageData.bytes.empty());

    studio::RecordingSessionRenderer::Inputs in;
    in.folder = root();
    in.duration = 2;
    in.renderSize = {1280, 720};
    in.manifest = recorder::CaptureManifest{};
    in.manifest->pointerSynthesized = true;
    in.pointerCapture = recorder::PointerCaptureFile{};
    for (int i = 0; i <= 10; ++i) in.pointerCapture->travel.push_back({i * 0.2, 0.1 + 0.05 * i, 0.5, recorder::PointerTravelSample::PointerTravelKind::move, "gone"});
    const auto plan = studio::RecordingSessionRenderer::makePlan(in, services);
    ASSERT_TRUE(plan.configuration.pointerTimeline);
    const recorder::PointerArtwork* drawn = plan.configuration.pointerTimeline->artwork("gone");
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->artworkID, "pointer-default");
}

}  // namespace
}  // namespace app
