// What the export renderer asks of the edit for every output frame, on a heavily cut
// recording: 500 clips, each with a crossfade, a clip look on every other clip and a camera
// moment every tenth. One iteration is one output frame: location, transition window and
// weights, look moment, frame layout with its zoom adjustments, and the camera-scene blends.
#include <vector>

#include <benchmark/benchmark.h>

#include "studio/document/RecordingCameraScene.h"
#include "studio/document/RecordingClipTimeline.h"
#include "studio/document/RecordingPieceLook.h"
#include "studio/document/RecordingStudioLayout.h"

namespace {

using namespace studio;

constexpr int kClips = 500;

struct Edit {
    RecordingClipTimeline timeline;
    RecordingStudioStyle base;
    std::optional<StudioLookTrack> looks;
    std::vector<RecordingCameraScene> scenes;
    double sourceDuration = kClips * 3.0;

    Edit() {
        PieceLookTable table;
        for (int i = 0; i < kClips; ++i) {
            auto segment = RecordingClipSegment::make(i * 3.0, i * 3.0 + 2.0, i % 3 == 0 ? 2.0 : 1.0);
            segment.transitionOut = RecordingClipTransition{RecordingClipTransition::Kind::crossfade, 0.4};
            if (i % 2 == 1) {
                RecordingPieceLook look;
                look.padding = 0.1;
                look.background = AnnotationBackgroundStyle{StoredColor{"c", "Coral", 1, 0.5, 0.4, 1}};
                table[segment.id] = look;
            }
            timeline.segments.push_back(segment);
            if (i % 10 == 0) {
                RecordingCameraScene scene;
                scene.start = i * 3.0;
                scene.end = i * 3.0 + 1.5;
                scene.look = i % 20 == 0 ? RecordingCameraSceneLook::small : RecordingCameraSceneLook::full;
                scenes.push_back(scene);
            }
        }
        timeline = timeline.sanitized(sourceDuration);
        looks = StudioLookTrack::make(base, table, timeline);
    }
};

void BM_OneOutputFrame(benchmark::State& state) {
    const Edit edit;
    const double duration = edit.timeline.duration();
    const RecordingCameraScene::Span span{edit.timeline.segments.front().sourceStart,
                                          edit.timeline.segments.back().sourceEnd};
    const RecordingStudioLayout::LayoutInputs inputs{.includeBubble = true, .contentAspect = 16.0 / 9.0};
    // Frames spread over the whole output, so the walks reach every depth of the list.
    double t = 0;
    const double step = duration / 997.0;
    for (auto _ : state) {
        t += step;
        if (t > duration) t -= duration;
        const auto location = edit.timeline.location(t);
        const auto window = edit.timeline.transitionWindow(t);
        double weight = 0;
        if (window) weight = window->crossfadeOutgoingWeight(t) + window->blackness(t);
        const StudioLookMoment moment = edit.looks->moment(t);
        auto layout = RecordingStudioLayout::make(moment.style, {1920, 1080}, inputs)
                          .fillingFrame(0.3)
                          .shrinkingBubble(moment.style.camera, 0.3);
        const double sourceTime = location ? location->sourceTime : 0;
        const double full = RecordingCameraScene::fullCameraAmount(edit.scenes, sourceTime, span);
        const auto framed = RecordingCameraScene::framedScene(edit.scenes, sourceTime, span);
        layout = blendedTowardCameraScene(
            blendedTowardFullCamera(layout, placesCameraBesideScreen(moment.style.camera.layout), full), framed.look,
            framed.amount);
        benchmark::DoNotOptimize(layout);
        benchmark::DoNotOptimize(weight);
    }
}
BENCHMARK(BM_OneOutputFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
