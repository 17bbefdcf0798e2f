#include "studio/export/GIFPalette.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace studio {

namespace {

constexpr int kBins = 1 << 15;
constexpr int kCacheCells = 1 << 18;

struct Histogram {
    std::vector<std::uint32_t> count = std::vector<std::uint32_t>(kBins, 0);
    // Red, green, blue sums per bin.
    std::vector<std::uint64_t> sum = std::vector<std::uint64_t>(kBins * 3, 0);
};

struct Box {
    std::vector<int> bins;
    float score = -1.0F;
    int axis = 0;
};

int channel(int bin, int axis) { return (bin >> (10 - 5 * axis)) & 31; }

void measure(Box& box, const Histogram& histogram) {
    int low[3] = {31, 31, 31};
    int high[3] = {0, 0, 0};
    std::uint64_t total = 0;
    for (int bin : box.bins) {
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = std::min(low[axis], channel(bin, axis));
            high[axis] = std::max(high[axis], channel(bin, axis));
        }
        total += histogram.count[static_cast<std::size_t>(bin)];
    }
    const float weighted[3] = {static_cast<float>(high[0] - low[0]) * 0.3F,
                               static_cast<float>(high[1] - low[1]) * 0.59F,
                               static_cast<float>(high[2] - low[2]) * 0.11F};
    const float spread = std::max({weighted[0], weighted[1], weighted[2]});
    box.axis = spread == weighted[0] ? 0 : spread == weighted[1] ? 1 : 2;
    box.score = box.bins.size() < 2 ? -1.0F
                                    : std::sqrt(static_cast<float>(total)) * spread;
}

void appendMean(std::vector<float>& colors, std::span<const int> bins, const Histogram& histogram) {
    std::uint64_t total = 0;
    std::uint64_t sums[3] = {0, 0, 0};
    for (int bin : bins) {
        const auto at = static_cast<std::size_t>(bin);
        total += histogram.count[at];
        for (std::size_t c = 0; c < 3; ++c) sums[c] += histogram.sum[at * 3 + c];
    }
    for (std::uint64_t sum : sums)
        colors.push_back(static_cast<float>(static_cast<double>(sum) / static_cast<double>(total)));
}

std::vector<Box> medianCut(std::vector<int> occupied, const Histogram& histogram, int maxColors) {
    std::vector<Box> boxes;
    boxes.reserve(static_cast<std::size_t>(maxColors));
    boxes.push_back(Box{.bins = std::move(occupied)});
    measure(boxes.front(), histogram);
    while (boxes.size() < static_cast<std::size_t>(maxColors)) {
        std::size_t best = 0;
        for (std::size_t i = 1; i < boxes.size(); ++i) {
            if (boxes[i].score > boxes[best].score) best = i;
        }
        if (!(boxes[best].score > 0.0F)) break;
        Box& box = boxes[best];
        const int axis = box.axis;
        std::ranges::stable_sort(box.bins, {}, [axis](int bin) { return channel(bin, axis); });
        std::uint64_t total = 0;
        for (int bin : box.bins) total += histogram.count[static_cast<std::size_t>(bin)];
        std::size_t split = 0;
        std::uint64_t running = 0;
        while (split < box.bins.size()) {
            running += histogram.count[static_cast<std::size_t>(box.bins[split])];
            ++split;
            if (running * 2 >= total) break;
        }
        split = std::min(split, box.bins.size() - 1);
        Box second{.bins = std::vector<int>(box.bins.begin() + static_cast<std::ptrdiff_t>(split),
                                            box.bins.end())};
        box.bins.resize(split);
        measure(box, histogram);
        measure(second, histogram);
        boxes.push_back(std::move(second));
    }
    return boxes;
}

}  // namespace

GIFPalette::GIFPalette(std::span<const std::uint8_t> rgb, std::span<const std::uint8_t> changed,
                       int maxColors)
    : m_cache(kCacheCells, -1) {
    Histogram histogram;
    const std::size_t pixels = std::min(changed.size(), rgb.size() / 3);
    for (std::size_t i = 0; i < pixels; ++i) {
        if (!changed[i]) continue;
        const std::uint8_t r = rgb[i * 3];
        const std::uint8_t g = rgb[i * 3 + 1];
        const std::uint8_t b = rgb[i * 3 + 2];
        const auto bin = static_cast<std::size_t>((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
        ++histogram.count[bin];
        histogram.sum[bin * 3] += r;
        histogram.sum[bin * 3 + 1] += g;
        histogram.sum[bin * 3 + 2] += b;
    }
    std::vector<int> occupied;
    for (int bin = 0; bin < kBins; ++bin) {
        if (histogram.count[static_cast<std::size_t>(bin)] > 0) occupied.push_back(bin);
    }
    if (occupied.empty()) return;
    if (occupied.size() <= static_cast<std::size_t>(maxColors)) {
        m_colors.reserve(occupied.size() * 3);
        for (int bin : occupied) appendMean(m_colors, std::span(&bin, 1), histogram);
        return;
    }
    const std::vector<Box> boxes = medianCut(std::move(occupied), histogram, maxColors);
    m_colors.reserve(boxes.size() * 3);
    for (const Box& box : boxes) appendMean(m_colors, box.bins, histogram);
}

int GIFPalette::nearestIndex(int r, int g, int b) {
    const auto key = static_cast<std::size_t>((r >> 2) << 12 | (g >> 2) << 6 | (b >> 2));
    if (m_cache[key] >= 0) return m_cache[key];
    int best = 0;
    float bestDistance = std::numeric_limits<float>::infinity();
    const auto fr = static_cast<float>(r);
    const auto fg = static_cast<float>(g);
    const auto fb = static_cast<float>(b);
    const int count = colorCount();
    for (int i = 0; i < count; ++i) {
        const float* entry = &m_colors[static_cast<std::size_t>(i) * 3];
        const float dr = fr - entry[0];
        const float dg = fg - entry[1];
        const float db = fb - entry[2];
        const float distance = 0.3F * dr * dr + 0.59F * dg * dg + 0.11F * db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    m_cache[key] = static_cast<std::int16_t>(best);
    return best;
}

std::vector<std::uint8_t> GIFPalette::colorTable(int entries) const {
    std::vector<std::uint8_t> table(static_cast<std::size_t>(std::max(entries, 0)) * 3, 0);
    const std::size_t n = std::min(table.size(), m_colors.size());
    for (std::size_t k = 0; k < n; ++k)
        table[k] = static_cast<std::uint8_t>(std::clamp(std::lround(m_colors[k]), 0L, 255L));
    return table;
}

}  // namespace studio
