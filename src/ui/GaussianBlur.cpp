#include "ui/GaussianBlur.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "foundation/Parallel.h"

namespace ui {

namespace {

// Up to this deviation the kernel is applied exactly; above it three box blurs of matched
// widths stand in for it (within about 3% of the kernel's weights), at a cost that doesn't
// grow with the radius.
constexpr double kExactKernelLimit = 3.0;

// Lines blurred by one thread at a time; a band of columns shares the cache lines of its
// neighbours only at its ends.
constexpr int kLinesPerBand = 32;
// Pictures smaller than this (a pointer's, a caption's shadow, drawn for every frame) are
// blurred on the calling thread: starting helpers would take longer than they save.
constexpr qsizetype kParallelPixels = 512 * 512;

// One line of pixels as 4 floats each, in the channel order of a 32-bit ARGB word, or as one
// float each (the alpha) for a picture without colour.
using Line = std::vector<float>;

// Normalised weights w[0…r] of one side of the kernel (w[0] is the centre), r = ⌈3σ⌉.
std::vector<float> kernelFor(double sigma) {
    const int radius = std::max(1, static_cast<int>(std::ceil(3 * sigma)));
    std::vector<float> weights(static_cast<size_t>(radius) + 1);
    double sum = 0;
    for (int i = 0; i <= radius; ++i) {
        const double w = std::exp(-(i * i) / (2 * sigma * sigma));
        weights[static_cast<size_t>(i)] = static_cast<float>(w);
        sum += i == 0 ? w : 2 * w;
    }
    for (float& w : weights) w = static_cast<float>(w / sum);
    return weights;
}

// The radii of three box blurs whose succession matches a Gaussian of deviation sigma.
std::vector<int> boxRadiiFor(double sigma) {
    constexpr int n = 3;
    const double ideal = std::sqrt(12 * sigma * sigma / n + 1);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0) --lower;
    const int upper = lower + 2;
    const double idealCount =
        (12 * sigma * sigma - n * lower * lower - 4 * n * lower - 3 * n) / (-4.0 * lower - 4);
    const int lowerCount = static_cast<int>(std::lround(idealCount));
    std::vector<int> radii;
    for (int i = 0; i < n; ++i) radii.push_back(((i < lowerCount ? lower : upper) - 1) / 2);
    return radii;
}

template <int Channels>
void convolve(const Line& in, Line& out, int count, const std::vector<float>& kernel) {
    const int radius = static_cast<int>(kernel.size()) - 1;
    for (int i = 0; i < count; ++i) {
        float acc[Channels] = {};
        for (int k = -radius; k <= radius; ++k) {
            const int j = std::clamp(i + k, 0, count - 1);
            const float w = kernel[static_cast<size_t>(std::abs(k))];
            const float* px = &in[static_cast<size_t>(j) * Channels];
            for (int c = 0; c < Channels; ++c) acc[c] += w * px[c];
        }
        std::copy(acc, acc + Channels, &out[static_cast<size_t>(i) * Channels]);
    }
}

// A box of 2r + 1 samples as a running sum; samples beyond the ends repeat the end samples.
template <int Channels>
void boxBlur(const Line& in, Line& out, int count, int radius) {
    const float scale = 1.0f / static_cast<float>(2 * radius + 1);
    const auto at = [&](int i, int c) {
        return in[static_cast<size_t>(std::clamp(i, 0, count - 1)) * Channels + static_cast<size_t>(c)];
    };
    for (int c = 0; c < Channels; ++c) {
        float sum = 0;
        for (int k = -radius; k <= radius; ++k) sum += at(k, c);
        for (int i = 0; i < count; ++i) {
            out[static_cast<size_t>(i) * Channels + static_cast<size_t>(c)] = sum * scale;
            sum += at(i + radius + 1, c) - at(i - radius, c);
        }
    }
}

class LineBlur {
public:
    explicit LineBlur(double sigma) {
        if (sigma <= kExactKernelLimit)
            m_kernel = kernelFor(sigma);
        else
            m_boxRadii = boxRadiiFor(sigma);
    }

    // Blurs `line` (count pixels of `Channels` floats) in place.
    template <int Channels>
    void apply(Line& line, int count) {
        m_scratch.resize(line.size());
        if (!m_kernel.empty()) {
            convolve<Channels>(line, m_scratch, count, m_kernel);
            line.swap(m_scratch);
            return;
        }
        for (const int radius : m_boxRadii) {
            boxBlur<Channels>(line, m_scratch, count, radius);
            line.swap(m_scratch);
        }
    }

private:
    std::vector<float> m_kernel;
    std::vector<int> m_boxRadii;
    Line m_scratch;
};

void load(const std::uint32_t pixel, float* out) {
    out[0] = static_cast<float>((pixel >> 24) & 0xff);
    out[1] = static_cast<float>((pixel >> 16) & 0xff);
    out[2] = static_cast<float>((pixel >> 8) & 0xff);
    out[3] = static_cast<float>(pixel & 0xff);
}

// Rounds half away from zero like lround, for the clamped range without its cost.
std::uint32_t channel(float v) {
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return static_cast<std::uint32_t>(static_cast<double>(v) + 0.5);  // exact for floats
}

std::uint32_t storeAlpha(float alpha) { return channel(alpha) << 24; }

std::uint32_t store(const float* in) {
    const std::uint32_t alpha = channel(in[0]);
    // Premultiplied colour never exceeds its alpha.
    const auto colour = [&](float v) { return std::min(channel(v), alpha); };
    return (alpha << 24) | (colour(in[1]) << 16) | (colour(in[2]) << 8) | colour(in[3]);
}

}  // namespace

QImage gaussianBlur(const QImage& image, double sigma) {
    QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (!(sigma > 0) || !std::isfinite(sigma) || out.isNull()) return out;
    const int width = out.width();
    const int height = out.height();

    // Rows, then columns; each line is blurred on its own, so bands of lines go to several
    // threads, each holding one line at a time as floats. The pixels are reached through one
    // pointer: scanLine() would check for sharing at every call.
    uchar* const bits = out.bits();
    const qsizetype stride = out.bytesPerLine();
    const auto row = [bits, stride](int y) {
        return reinterpret_cast<std::uint32_t*>(bits + y * stride);
    };
    const int threads = qsizetype(width) * height >= kParallelPixels ? foundation::pictureThreads() : 1;
    // `blurLine(line, blur, i)` for lines [0, count), in bands of kLinesPerBand on several
    // threads, or all in one on the calling thread.
    const auto everyLine = [&](int count, const auto& blurLine) {
        const int perBand = threads > 1 ? kLinesPerBand : std::max(count, 1);
        const auto bands = static_cast<std::size_t>((count + perBand - 1) / perBand);
        foundation::runInParallel(bands, threads, [&](std::size_t band) {
            LineBlur blur(sigma);
            Line line;
            const int first = static_cast<int>(band) * perBand;
            for (int i = first; i < std::min(count, first + perBand); ++i) blurLine(line, blur, i);
        });
    };
    // A shadow's mask has no colour: its alpha alone is blurred, and its colour stays zero.
    bool colourless = true;
    for (int y = 0; y < height && colourless; ++y) {
        const auto* pixels = row(y);
        for (int x = 0; x < width; ++x) colourless &= (pixels[x] & 0x00FFFFFFu) == 0;
    }
    if (colourless) {
        everyLine(height, [&](Line& line, LineBlur& blur, int y) {
            auto* pixels = row(y);
            line.resize(static_cast<size_t>(width));
            for (int x = 0; x < width; ++x) line[static_cast<size_t>(x)] = float(pixels[x] >> 24);
            blur.apply<1>(line, width);
            for (int x = 0; x < width; ++x) pixels[x] = storeAlpha(line[static_cast<size_t>(x)]);
        });
        everyLine(width, [&](Line& line, LineBlur& blur, int x) {
            line.resize(static_cast<size_t>(height));
            for (int y = 0; y < height; ++y) line[static_cast<size_t>(y)] = float(row(y)[x] >> 24);
            blur.apply<1>(line, height);
            for (int y = 0; y < height; ++y) row(y)[x] = storeAlpha(line[static_cast<size_t>(y)]);
        });
        return out;
    }
    everyLine(height, [&](Line& line, LineBlur& blur, int y) {
        auto* pixels = row(y);
        line.resize(static_cast<size_t>(width) * 4);
        for (int x = 0; x < width; ++x) load(pixels[x], &line[static_cast<size_t>(x) * 4]);
        blur.apply<4>(line, width);
        for (int x = 0; x < width; ++x) pixels[x] = store(&line[static_cast<size_t>(x) * 4]);
    });
    everyLine(width, [&](Line& line, LineBlur& blur, int x) {
        line.resize(static_cast<size_t>(height) * 4);
        for (int y = 0; y < height; ++y) load(row(y)[x], &line[static_cast<size_t>(y) * 4]);
        blur.apply<4>(line, height);
        for (int y = 0; y < height; ++y) row(y)[x] = store(&line[static_cast<size_t>(y) * 4]);
    });
    return out;
}

}  // namespace ui
