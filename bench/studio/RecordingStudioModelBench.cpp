// A ten-minute recording opened in the Studio model: 2,000 presses and 30 Hz pointer travel,
// 40 zooms, 200 clips, 300 annotations and 1,000 transcript words in its saved edits. Measures
// load() to isLoaded (records read and decoded, the document applied, the viewport, pointer
// and keystroke timelines built; the movie's facts come from a fake probe and the players are
// fakes), one draft write of its document, fsync included, every preview query of one frame,
// and a split with its undo step and rebuilt composition, alone and with the first preview
// frame after it. One core.
#include <benchmark/benchmark.h>

#include <cmath>

#include "foundation/AtomicFile.h"
#include "foundation/Clock.h"
#include "foundation/SerialQueue.h"
#include "platform/Defaults.h"
#include "platform/fake/FakeMainThreadPoster.h"
#include "platform/fake/FakeMovieAssetProbe.h"
#include "platform/fake/FakeMoviePlayer.h"
#include "recorder/RecordingSession.h"
#include "studio/model/RecordingStudioModel.h"
#include "studio/render/StudioAnnotation.h"
#include "support/StudioModelRig.h"

namespace {

namespace fs = std::filesystem;
using namespace studio;

constexpr double kLength = 600;

recorder::PointerCaptureFile tenMinutesOfPointer() {
    recorder::PointerCaptureFile pointer;
    for (int k = 0; k <= 600 * 30; ++k) {
        const double t = k / 30.0;
        pointer.travel.push_back({t, 0.5 + 0.4 * std::sin(t * 0.7), 0.5 + 0.4 * std::cos(t * 0.43)});
    }
    for (int i = 0; i < 1000; ++i) {
        const double t = 0.3 + i * 0.599;
        pointer.presses.push_back({t, 0.5, 0.5, 0, recorder::PointerPressEvent::PressPhase::down});
        pointer.presses.push_back({t + 0.08, 0.5, 0.5, 0, recorder::PointerPressEvent::PressPhase::up});
    }
    return pointer;
}

RecordingEditDocument tenMinutesOfEdits() {
    RecordingEditDocument document;
    document.formatVersion = 5;
    document.style = StoredRecordingStudioStyle::fromStyle(RecordingStudioStyle{});
    for (int i = 0; i < 40; ++i) {
        zoom::ZoomCue cue;
        cue.start = 2 + i * 15;
        cue.end = cue.start + 4;
        document.zoomCues.push_back(cue.kept());
    }
    std::vector<RecordingClipSegment> clips;
    for (int i = 0; i < 200; ++i) clips.push_back(RecordingClipSegment::make(i * 3.0, i * 3.0 + 2.9));
    document.clips = clips;
    std::vector<RecordingTranscriptWord> words;
    std::vector<RecordingSubtitleCue> cues;
    for (int i = 0; i < 1000; ++i) words.push_back({"word", i * 0.6, i * 0.6 + 0.4});
    for (int i = 0; i < 100; ++i) {
        RecordingSubtitleCue cue;
        cue.start = i * 6.0;
        cue.end = i * 6.0 + 5.8;
        cue.text = "word word word word word word word word word word";
        cues.push_back(cue);
    }
    document.subtitleWords = words;
    document.subtitleCues = cues;
    std::vector<StudioAnnotation> annotations;
    for (int i = 0; i < 300; ++i) {
        render::StudioAnnotation mark;
        mark.kind = i % 2 == 0 ? render::StudioAnnotationKind::text : render::StudioAnnotationKind::arrow;
        mark.start = i * 2.0;
        mark.end = i * 2.0 + 1.5;
        mark.text = "Look here";
        annotations.push_back(
            StudioAnnotation{foundation::json::Coder<render::StudioAnnotation>::encode(mark, foundation::json::Coding::Session)});
    }
    document.annotations = annotations;
    return document;
}

struct Bench : bench_support::StudioModelRig {
    Bench() : StudioModelRig("studio-model-bench") {
        (void)foundation::writeFileAtomically(session / "input.json",
                                              recorder::RecordingSession::encode(tenMinutesOfPointer()).value());
        (void)foundation::writeFileAtomically(session / "edit.json", encodeEditDocument(tenMinutesOfEdits()).value());
        probe.setFacts(session / "screen.mov",
                       platform::FakeMovieAssetProbe::movie(session / "screen.mov", kLength, 2880, 1800, {1, 2}));
    }

    std::unique_ptr<RecordingStudioModel> open() {
        auto screen = std::make_unique<platform::FakeMoviePlayer>();
        screen->setFileDuration(session / "screen.mov", kLength);
        return std::make_unique<RecordingStudioModel>(session, services(), std::move(screen),
                                                      std::make_unique<platform::FakeMoviePlayer>());
    }
};

void BM_StudioModelLoadTenMinutes(benchmark::State& state) {
    Bench bench;
    for (auto _ : state) {
        auto model = bench.open();
        model->load();
        bench.settle();
        if (!model->isLoaded()) state.SkipWithError("the recording did not load");
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StudioModelLoadTenMinutes)->Unit(benchmark::kMillisecond);

void BM_StudioModelDraftWriteTenMinutes(benchmark::State& state) {
    Bench bench;
    auto model = bench.open();
    model->load();
    bench.settle();
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A document unlike the saved one each time, so the draft is written.
        model->setAudioVolume(0.5 + 0.001 * (++step % 500));
        model->cancelProjectSave();
        state.ResumeTiming();
        model->writeDraft();
    }
}
BENCHMARK(BM_StudioModelDraftWriteTenMinutes)->Unit(benchmark::kMillisecond);

// Everything the live preview asks of the model for one frame, at frames spread over the edit.
void BM_StudioModelPreviewQueriesOneFrame(benchmark::State& state) {
    Bench bench;
    auto model = bench.open();
    model->load();
    bench.settle();
    model->setShowsKeystrokes(true);
    const double duration = model->duration();
    double t = 0;
    for (auto _ : state) {
        t = std::fmod(t + 7.31, duration);
        benchmark::DoNotOptimize(model->previewZoomAmount(t));
        benchmark::DoNotOptimize(model->previewCardAngle(t));
        benchmark::DoNotOptimize(model->previewPointerFrame(t));
        benchmark::DoNotOptimize(model->subtitleCueAge(t));
        benchmark::DoNotOptimize(model->subtitleRemainingTime(t));
        benchmark::DoNotOptimize(model->subtitleText(t));
        benchmark::DoNotOptimize(model->karaokeLine(t));
        benchmark::DoNotOptimize(model->keystrokeCaption(t));
        benchmark::DoNotOptimize(model->isCameraVisible(t));
        benchmark::DoNotOptimize(model->fullCameraAmount(t));
        benchmark::DoNotOptimize(model->framedCameraScene(t));
        benchmark::DoNotOptimize(model->transitionStill(t));
        benchmark::DoNotOptimize(model->previewViewport(t));
    }
}
BENCHMARK(BM_StudioModelPreviewQueriesOneFrame)->Unit(benchmark::kMicrosecond);

enum class AfterSplit { nothing, firstPreviewFrame };

// Splits all over the edit; the undo after each is not measured.
void measureSplits(benchmark::State& state, AfterSplit after) {
    Bench bench;
    auto model = bench.open();
    model->load();
    bench.settle();
    const double duration = model->duration();
    double t = 0;
    for (auto _ : state) {
        t = std::fmod(t + 13.7, duration);
        model->splitClip(t + 0.7);
        if (after == AfterSplit::firstPreviewFrame) {
            benchmark::DoNotOptimize(model->previewViewport(model->currentTime()));
            benchmark::DoNotOptimize(model->previewZoomAmount(model->currentTime()));
        }
        state.PauseTiming();
        bench.settle();
        model->undo();
        bench.settle();
        state.ResumeTiming();
    }
}

// "Split Clip": the cut, its undo step, the pointer timeline, the playback composition rebuilt
// on the fake player, and a new zoom camera (built when it is first read).
void BM_StudioModelSplitWithUndoStep(benchmark::State& state) { measureSplits(state, AfterSplit::nothing); }
BENCHMARK(BM_StudioModelSplitWithUndoStep)->Unit(benchmark::kMillisecond);

// The same split and the first preview frame after it, which reads the zoom camera the split
// replaced: the whole wait between the key and the next picture.
void BM_StudioModelSplitThenFirstPreviewFrame(benchmark::State& state) {
    measureSplits(state, AfterSplit::firstPreviewFrame);
}
BENCHMARK(BM_StudioModelSplitThenFirstPreviewFrame)->Unit(benchmark::kMillisecond);

}  // namespace
