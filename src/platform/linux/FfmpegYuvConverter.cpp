#include "platform/linux/FfmpegYuvConverter.h"

#include <algorithm>
#include <cstdint>

#include <sched.h>

extern "C" {
#include <libavutil/frame.h>
}

namespace platform {

namespace {

constexpr int kShift = 15;  // coefficients in 1/32768
constexpr int kMostBands = 4;
constexpr int kBandedRows = 720;

// Rows of Y, U and V from red, green and blue, scaled to the limited range.
struct Coefficients {
    int yr, yg, yb, ur, ug, ub, vr, vg, vb;
};
constexpr Coefficients kBt601{8414, 16520, 3208, -4857, -9535, 14392, 14392, -12052, -2340};
constexpr Coefficients kBt709{5983, 20127, 2032, -3298, -11094, 14392, 14392, -13073, -1319};

// Two picture rows into two luma rows and one row of each chroma plane. Plain loops the compiler
// vectorises; the AVX2 copy is chosen when the processor has it.
__attribute__((target_clones("avx2", "default"))) void rowPair(const std::uint8_t* top, const std::uint8_t* bottom,
                                                               std::uint8_t* yTop, std::uint8_t* yBottom,
                                                               std::uint8_t* u, std::uint8_t* v, int width,
                                                               const Coefficients& k)
{
    constexpr int lumaBias = (16 << kShift) + (1 << (kShift - 1));
    for (int x = 0; x < width; ++x) {
        const std::uint8_t* p = top + 4 * x;
        yTop[x] = std::uint8_t((k.yr * p[2] + k.yg * p[1] + k.yb * p[0] + lumaBias) >> kShift);
    }
    for (int x = 0; x < width; ++x) {
        const std::uint8_t* p = bottom + 4 * x;
        yBottom[x] = std::uint8_t((k.yr * p[2] + k.yg * p[1] + k.yb * p[0] + lumaBias) >> kShift);
    }
    // Sums of four pixels: two more bits of scale.
    constexpr int chromaBias = (128 << (kShift + 2)) + (1 << (kShift + 1));
    for (int x = 0; x < width / 2; ++x) {
        const std::uint8_t* a = top + 8 * x;
        const std::uint8_t* b = bottom + 8 * x;
        const int blue = a[0] + a[4] + b[0] + b[4];
        const int green = a[1] + a[5] + b[1] + b[5];
        const int red = a[2] + a[6] + b[2] + b[6];
        u[x] = std::uint8_t((k.ur * red + k.ug * green + k.ub * blue + chromaBias) >> (kShift + 2));
        v[x] = std::uint8_t((k.vr * red + k.vg * green + k.vb * blue + chromaBias) >> (kShift + 2));
    }
}

}  // namespace

FfmpegYuvConverter::FfmpegYuvConverter(Matrix matrix, int bands) : m_matrix(matrix), m_bands(std::max(1, bands))
{
    for (int band = 1; band < m_bands; ++band) m_helpers.emplace_back([this, band] { helperLoop(band); });
}

FfmpegYuvConverter::~FfmpegYuvConverter()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (auto& helper : m_helpers) helper.join();
}

int FfmpegYuvConverter::bandsFor(int rows)
{
    if (rows < kBandedRows) return 1;
    cpu_set_t set;
    CPU_ZERO(&set);
    const int cores = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    return std::clamp(cores, 1, kMostBands);
}

void FfmpegYuvConverter::convert(const unsigned char* bgra, int stride, AVFrame& frame)
{
    const int pairs = frame.height / 2;
    const int bands = std::min(m_bands, std::max(1, pairs));
    const auto rowsOf = [&](int band) { return 2 * (pairs * band / bands); };
    if (bands == 1) {
        convertRows(bgra, stride, frame, 0, 2 * pairs);
        return;
    }
    const std::function<void(int)> job = [&](int band) {
        if (band < bands) convertRows(bgra, stride, frame, rowsOf(band), rowsOf(band + 1));
    };
    {
        std::lock_guard lock(m_mutex);
        m_job = job;
        m_pending = int(m_helpers.size());
        ++m_generation;
    }
    m_wake.notify_all();
    job(0);
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [&] { return m_pending == 0; });
    m_job = nullptr;
}

void FfmpegYuvConverter::convertRows(const unsigned char* bgra, int stride, AVFrame& frame, int firstRow,
                                     int endRow) const
{
    const Coefficients& k = m_matrix == Matrix::bt709 ? kBt709 : kBt601;
    for (int row = firstRow; row + 1 < endRow; row += 2) {
        const std::uint8_t* top = bgra + std::ptrdiff_t(row) * stride;
        rowPair(top, top + stride, frame.data[0] + std::ptrdiff_t(row) * frame.linesize[0],
                frame.data[0] + std::ptrdiff_t(row + 1) * frame.linesize[0],
                frame.data[1] + std::ptrdiff_t(row / 2) * frame.linesize[1],
                frame.data[2] + std::ptrdiff_t(row / 2) * frame.linesize[2], frame.width, k);
    }
}

void FfmpegYuvConverter::helperLoop(int band)
{
    unsigned seen = 0;
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [&] { return m_stopping || m_generation != seen; });
        if (m_stopping) return;
        seen = m_generation;
        const std::function<void(int)> job = m_job;
        lock.unlock();
        job(band);
        lock.lock();
        if (--m_pending == 0) m_done.notify_one();
    }
}

}  // namespace platform
