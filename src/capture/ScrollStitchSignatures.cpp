#include "capture/ScrollStitchSignatures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace capture::stitch {

namespace {

// Luminance of `count` pixels 0xAARRGGBB with the ITU-R BT.601 weights, 0 to 255. Blocks of
// eight let the compiler turn the loops below into vector code.
void rowLuma(const std::uint32_t* pixels, int count, float* luma)
{
    const auto one = [](std::uint32_t p) {
        return 0.299f * static_cast<float>(static_cast<std::int32_t>((p >> 16) & 0xFF))
               + 0.587f * static_cast<float>(static_cast<std::int32_t>((p >> 8) & 0xFF))
               + 0.114f * static_cast<float>(static_cast<std::int32_t>(p & 0xFF));
    };
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        for (int lane = 0; lane < 8; ++lane)
            luma[x + lane] = one(pixels[x + lane]);
    }
    for (; x < count; ++x)
        luma[x] = one(pixels[x]);
}

float sumOfLuma(const float* luma, int count)
{
    float partial[8] = {};
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        for (int lane = 0; lane < 8; ++lane)
            partial[lane] += luma[x + lane];
    }
    float sum = 0;
    for (; x < count; ++x)
        sum += luma[x];
    for (float p : partial)
        sum += p;
    return sum;
}

// Sum of |luma[x + 1] − luma[x]| over the first `count` pixels.
float sumOfSteps(const float* luma, int count)
{
    return count < 2 ? 0.0f
                     : sumOfDifferences(luma + 1, luma, static_cast<std::size_t>(count - 1));
}

}  // namespace

QImage readablePixels(const QImage& image)
{
    if (image.format() == QImage::Format_RGB32
        || image.format() == QImage::Format_ARGB32_Premultiplied)
        return image;
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void readSignatures(QImage pixels, int columns, FrameSignatures& frame)
{
    const int width = pixels.width();
    const int rows = pixels.height();
    const int binWidth = columns < kBins ? 1 : columns / kBins;

    frame.profiles.assign(static_cast<std::size_t>(rows) * kBins, 0.0f);
    frame.detail.assign(static_cast<std::size_t>(rows), 0.0f);
    frame.edges.assign(static_cast<std::size_t>(rows), 0.0f);

    const auto mean = [](float sum, int count) { return sum / static_cast<float>(count); };
    std::vector<float> luma(static_cast<std::size_t>(width));
    for (int r = 0; r < rows; ++r) {
        rowLuma(reinterpret_cast<const std::uint32_t*>(pixels.constScanLine(r)), width,
                luma.data());

        float* profile = frame.profiles.data() + static_cast<std::size_t>(r) * kBins;
        for (int bin = 0; bin < kBins - 1; ++bin) {
            const int from = bin * binWidth;
            const int to = std::min(from + binWidth, columns);
            if (from < to)
                profile[bin] = mean(sumOfLuma(luma.data() + from, to - from), to - from);
        }
        const int lastFrom = (kBins - 1) * binWidth;
        if (lastFrom < columns)
            profile[kBins - 1] = mean(sumOfLuma(luma.data() + lastFrom, columns - lastFrom),
                                      columns - lastFrom);

        frame.detail[r] = sumOfSteps(luma.data(), columns) / 255.0f;

        if (columns < width)
            frame.edges[r] = mean(sumOfLuma(luma.data() + columns, width - columns),
                                  width - columns);
    }

    frame.smooth = frame.profiles;
    for (int r = 2; r + 2 < rows; ++r) {
        const float* p = frame.profiles.data() + static_cast<std::size_t>(r) * kBins;
        float* out = frame.smooth.data() + static_cast<std::size_t>(r) * kBins;
        for (int bin = 0; bin < kBins; ++bin) {
            out[bin] = (p[bin - 2 * kBins] + 4 * p[bin - kBins] + 6 * p[bin] + 4 * p[bin + kBins]
                        + p[bin + 2 * kBins])
                       * 0.0625f;
        }
    }
    frame.pixels = std::move(pixels);
}

Compared compared(const std::vector<float>& all, const std::vector<int>& keep, int rows)
{
    Compared out;
    if (keep.empty()) {
        out.data = all.data();
        return out;
    }
    out.bins = static_cast<int>(keep.size());
    out.storage.resize(static_cast<std::size_t>(rows) * keep.size());
    float* to = out.storage.data();
    for (int r = 0; r < rows; ++r) {
        const float* from = all.data() + static_cast<std::size_t>(r) * kBins;
        for (int bin : keep)
            *to++ = from[bin];
    }
    out.data = out.storage.data();
    return out;
}

FixedRows fixedRows(const Compared& a, const Compared& b, int rows, FixedRule rule)
{
    const auto count = [&](auto alike) {
        FixedRows fixed;
        while (fixed.header < rows && alike(a.row(fixed.header), b.row(fixed.header)))
            ++fixed.header;
        const int most = rows - fixed.header;
        while (fixed.footer < most
               && alike(a.row(rows - 1 - fixed.footer), b.row(rows - 1 - fixed.footer)))
            ++fixed.footer;
        return fixed;
    };
    const FixedRows alike = count([&](const float* x, const float* y) {
        return rowsAlike(x, y, a.bins);
    });
    if (rule == FixedRule::alike)
        return alike;

    // A few bins may change: one in six, at least one.
    const int changing = std::max(1, a.bins / 6);
    FixedRows mostly = count([&](const float* x, const float* y) {
        int changed = 0;
        float rest = 0;
        for (int bin = 0; bin < a.bins; ++bin) {
            const float apart = std::fabs(x[bin] - y[bin]);
            if (apart >= kBinAlikeBelow)
                ++changed;
            else
                rest += apart;
        }
        return changed <= changing && rest < kAlikeBelow * static_cast<float>(a.bins - changed);
    });
    const int band = rows / 4;
    if (mostly.header > band)
        mostly.header = alike.header;
    if (mostly.footer > band)
        mostly.footer = alike.footer;
    mostly.footer = std::min(mostly.footer, rows - mostly.header);
    return mostly;
}

}  // namespace capture::stitch
