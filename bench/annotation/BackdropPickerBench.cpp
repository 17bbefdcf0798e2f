// The backdrop picker's Wallpaper tab shown cold: from making the picker to the last of its 18
// thumbnails decoded at 160 px and in its tile. Run on one core:
// taskset -c 0 build/bench/kc_backdrop_picker_bench

#include <benchmark/benchmark.h>

#include <memory>

#include <QApplication>

#include "annotation/editor/look/AnnotationWallpaperPreviewCache.h"
#include "annotation/editor/view/BackdropPicker.h"
#include "annotation/engine/BoundedImageCache.h"
#include "platform/Defaults.h"
#include "support/OffscreenApplication.h"

namespace {

using namespace annotation;

void BM_WallpaperTabFirstShownCold(benchmark::State& state) {
    bench_support::offscreenApplication("kc_backdrop_picker_bench");
    platform::Defaults defaults;
    std::size_t tiles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh cache per run: nothing decoded before.
        auto previews = std::make_unique<AnnotationWallpaperPreviewCache>(std::make_shared<BoundedImageCache>(32 << 20, 48));
        state.ResumeTiming();
        BackdropPicker picker(defaults, AnnotationBackgroundStyle::none(), {},
                              {.onSelect = {}, .onPickImage = {}, .motion = std::nullopt, .columnCount = 6,
                               .desktopPicture = {}, .previews = previews.get()});
        picker.resize(360, 700);
        picker.show();
        while (picker.pendingThumbnails() > 0) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
        tiles = picker.tiles().size();
        state.PauseTiming();
        picker.hide();
        previews.reset();
        state.ResumeTiming();
    }
    state.counters["tiles"] = static_cast<double>(tiles);
}
BENCHMARK(BM_WallpaperTabFirstShownCold)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
