// The renderer asks these for every output frame from concurrent tasks: they must not touch
// the allocator. Counts calls of operator new on this thread while a frame's queries run.
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "studio/document/RecordingCameraScene.h"
#include "studio/document/RecordingClipTimeline.h"
#include "studio/document/RecordingPieceLook.h"
#include "studio/document/RecordingStudioLayout.h"

namespace {

thread_local bool t_counting = false;
thread_local int t_allocations = 0;

}  // namespace

void* operator new(std::size_t size) {
    if (t_counting) ++t_allocations;
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
// Every form that pairs with the deletes below comes from here too (the standard library's
// temporary buffers use the nothrow one), so memory is never taken from one allocator and given
// back to another.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (t_counting) ++t_allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace {

using namespace studio;

TEST(PerFrameAllocationTest, OneFrameOfQueriesAllocatesNothing) {
    RecordingClipTimeline timeline;
    PieceLookTable looks;
    std::vector<RecordingCameraScene> scenes;
    for (int i = 0; i < 20; ++i) {
        auto segment = RecordingClipSegment::make(i * 3.0, i * 3.0 + 2.0, i % 2 ? 2.0 : 1.0);
        segment.transitionOut = RecordingClipTransition{RecordingClipTransition::Kind::crossfade, 0.4};
        RecordingPieceLook look;
        look.padding = 0.05 * (i % 3);
        // Long texts, past any small-string buffer.
        look.background = i % 2 ? AnnotationBackgroundStyle{AnnotationCustomWallpaper{
                                      "/home/someone/Pictures/Wallpapers/a-rather-long-wallpaper-name.jpg"}}
                                : AnnotationBackgroundStyle{BackdropGradient{
                                      "gradient-identifier-long", "A Gradient With A Long Title",
                                      {StoredColor{"first-colour-id", "First Colour Title", 1, 0, 0, 1}}, {}, {}}};
        looks[segment.id] = look;
        timeline.segments.push_back(segment);
        scenes.push_back(RecordingCameraScene{foundation::Uuid::make(), i * 3.0, i * 3.0 + 1.0,
                                              i % 2 ? RecordingCameraSceneLook::small : RecordingCameraSceneLook::full});
    }
    const auto track = StudioLookTrack::make(RecordingStudioStyle{}, looks, timeline);
    ASSERT_TRUE(track);
    const RecordingStudioLayout::LayoutInputs inputs{.includeBubble = true, .contentAspect = 16.0 / 9.0};
    const RecordingCameraScene::Span span{0, 60};

    double checksum = 0;
    t_allocations = 0;
    t_counting = true;
    for (double t = 0; t < timeline.duration(); t += 0.05) {
        const auto location = timeline.location(t);
        const auto window = timeline.transitionWindow(t);
        const auto moment = track->moment(t);
        auto layout = RecordingStudioLayout::make(moment.style, {1920, 1080}, inputs).fillingFrame(0.5);
        const double source = location ? location->sourceTime : 0;
        const auto framed = RecordingCameraScene::framedScene(scenes, source, span);
        layout = blendedTowardCameraScene(
            blendedTowardFullCamera(layout, false, RecordingCameraScene::fullCameraAmount(scenes, source, span)),
            framed.look, framed.amount);
        checksum += layout.bubbleRect.width() + (window ? window->crossfadeOutgoingWeight(t) : 0) +
                    timeline.editorTime(source).value_or(0);
    }
    t_counting = false;
    EXPECT_EQ(t_allocations, 0);
    EXPECT_GT(checksum, 0);
}

}  // namespace
