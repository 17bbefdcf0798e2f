// Adding one 1440 × 900 or 1920 × 1080 frame to a running scrolling capture, the work done
// between two captured frames: reading the frame's signatures, the shift search and the canvas
// update.
#include <cstdint>
#include <memory>

#include <QImage>
#include <benchmark/benchmark.h>

#include "capture/ScrollStitcher.h"

namespace {

constexpr int kWidth = 1440;
constexpr int kFrameHeight = 900;
constexpr int kWideWidth = 1920;
constexpr int kWideFrameHeight = 1080;
constexpr int kStep = 120;

std::uint32_t mix(std::uint32_t a, std::uint32_t b)
{
    std::uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

// A page of prose: lines of 16 text rows and 8 blank ones, words of glyph stripes.
QImage makePage(int width, int rows)
{
    QImage page(width, rows, QImage::Format_RGB32);
    for (int y = 0; y < rows; ++y) {
        auto* line = reinterpret_cast<QRgb*>(page.scanLine(y));
        const bool blank = y % 24 >= 16;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t word = mix(y / 24, x / 45);
            const std::uint32_t glyph = mix(y, x / 3);
            const bool ink = !blank && word % 6 != 0 && glyph % 3 != 0;
            const int v = ink ? 30 + static_cast<int>(glyph % 80) : 248;
            line[x] = qRgb(v, v, v);
        }
    }
    return page;
}

// The stitcher grows by kStep rows a frame until its height limit, then starts again; the
// restart is kept out of the timing.
void runAdd(benchmark::State& state, bool exhaustive, int width = kWidth,
            int frameHeight = kFrameHeight)
{
    const QImage page = makePage(width, frameHeight + 40 * kStep);
    const int frames = (page.height() - frameHeight) / kStep;
    const auto frameAt = [&](int i) { return page.copy(0, i * kStep, width, frameHeight); };
    std::unique_ptr<capture::ScrollStitcher> stitcher;
    int next = 0;
    for (auto _ : state) {
        if (!stitcher || next > frames) {
            state.PauseTiming();
            stitcher = capture::ScrollStitcher::create(frameAt(0), 16);
            next = 1;
            state.ResumeTiming();
        }
        const QImage frame = frameAt(next++);
        benchmark::DoNotOptimize(stitcher->add(frame, exhaustive ? 0 : kStep, exhaustive));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ScrollStitcherAddExhaustive(benchmark::State& state)
{
    runAdd(state, true);
}
BENCHMARK(BM_ScrollStitcherAddExhaustive)->Unit(benchmark::kMillisecond);

void BM_ScrollStitcherAddNearHint(benchmark::State& state)
{
    runAdd(state, false);
}
BENCHMARK(BM_ScrollStitcherAddNearHint)->Unit(benchmark::kMillisecond);

void BM_ScrollStitcherAddExhaustive1920x1080(benchmark::State& state)
{
    runAdd(state, true, kWideWidth, kWideFrameHeight);
}
BENCHMARK(BM_ScrollStitcherAddExhaustive1920x1080)->Unit(benchmark::kMillisecond);

void BM_ScrollStitcherAddNearHint1920x1080(benchmark::State& state)
{
    runAdd(state, false, kWideWidth, kWideFrameHeight);
}
BENCHMARK(BM_ScrollStitcherAddNearHint1920x1080)->Unit(benchmark::kMillisecond);

}  // namespace
