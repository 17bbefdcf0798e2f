// Adding one 1440 × 900 or 1920 × 1080 frame to a running scrolling capture, the work done
// between two captured frames: reading the frame's signatures, the shift search and the canvas
// update. Making the frame itself (the screen grab's work) is not timed.
#include <algorithm>
#include <cstdint>
#include <memory>

#include <QColor>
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

// What else changes on the screen between two frames besides the scrolled page.
enum class Disturbance {
    none,
    // A pointer-sized block that moves a little every frame and a spinner whose shade changes,
    // both in the upper half of the area (rows already on the canvas), as when the pointer
    // rests on the page or an animation plays while it scrolls. No row of a frame equals a row
    // of the previous frame there, which defeats a matcher that looks for identical rows.
    pointerAndSpinner,
};

void fillBlock(QImage& frame, int left, int top, int width, int height, QRgb colour)
{
    for (int y = top; y < top + height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(frame.scanLine(y));
        std::fill(line + left, line + left + width, colour);
    }
}

// Written straight into the pixels, as a grab delivers them. Painting with QPainter on the
// benchmark's thread was seen to slow the stitcher's vector loops on that thread several times
// over (its AVX code seems to leave the upper registers dirty); the real stitcher runs on a
// worker thread that never paints.
void disturb(QImage& frame, int i)
{
    fillBlock(frame, 300 + 37 * (i % 9), 120 + 23 * (i % 7), 12, 19, qRgb(20, 20, 20));
    fillBlock(frame, 900, 200, 32, 32, QColor::fromHsv((i * 47) % 360, 180, 200).rgb());
}

// Whether the stitched picture is the page itself, pixel for pixel.
bool isExact(const capture::ScrollStitcher& stitcher, const QImage& page)
{
    const QImage image = stitcher.makeImage();
    if (image.width() != page.width() || image.height() > page.height())
        return false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) & 0xFFFFFF) != (page.pixel(x, y) & 0xFFFFFF))
                return false;
        }
    }
    return true;
}

// The stitcher grows by kStep rows a frame until its height limit, then starts again; the
// restart is kept out of the timing. The counter `exact` is 1 when every stitched picture was
// the page, pixel for pixel.
void runAdd(benchmark::State& state, bool exhaustive, int width = kWidth,
            int frameHeight = kFrameHeight, Disturbance disturbance = Disturbance::none)
{
    const QImage page = makePage(width, frameHeight + 40 * kStep);
    const int frames = (page.height() - frameHeight) / kStep;
    const auto frameAt = [&](int i) {
        QImage frame = page.copy(0, i * kStep, width, frameHeight);
        if (disturbance == Disturbance::pointerAndSpinner && i > 0)
            disturb(frame, i);
        return frame;
    };
    std::unique_ptr<capture::ScrollStitcher> stitcher;
    bool exact = true;
    int next = 0;
    for (auto _ : state) {
        if (!stitcher || next > frames) {
            state.PauseTiming();
            if (stitcher)
                exact = exact && isExact(*stitcher, page);
            stitcher = capture::ScrollStitcher::create(frameAt(0), 16);
            next = 1;
            state.ResumeTiming();
        }
        // Cutting the frame out of the page stands for the screen grab, not the stitcher.
        state.PauseTiming();
        const QImage frame = frameAt(next++);
        state.ResumeTiming();
        benchmark::DoNotOptimize(stitcher->add(frame, exhaustive ? 0 : kStep, exhaustive));
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["exact"] = exact && stitcher && isExact(*stitcher, page) ? 1 : 0;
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

void BM_ScrollStitcherAddExhaustive1920x1080PointerAndSpinner(benchmark::State& state)
{
    runAdd(state, true, kWideWidth, kWideFrameHeight, Disturbance::pointerAndSpinner);
}
BENCHMARK(BM_ScrollStitcherAddExhaustive1920x1080PointerAndSpinner)
    ->Unit(benchmark::kMillisecond);

}  // namespace
