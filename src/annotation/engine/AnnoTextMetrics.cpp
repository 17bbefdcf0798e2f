#include "annotation/engine/AnnoTextMetrics.h"

#include <algorithm>
#include <cmath>

#include "annotation/engine/QtTextMeasurer.h"

namespace annotation {

namespace {

constexpr double kMinimumWidth = 16;
constexpr double kAutoWidthContainer = 1'000'000;

double lineHeight(const TextProps& props) { return std::max(props.fontSize, 1.0) * 1.35; }

template <typename Map, typename Value>
void storeWithLimit(Map& cache, std::size_t limit, const TextProps& key, Value value) {
    if (cache.size() > limit) cache.clear();
    cache.insert_or_assign(key, std::move(value));
}

}  // namespace

AnnoTextMetrics::AnnoTextMetrics(std::unique_ptr<TextMeasurer> measurer)
    : m_measurer(std::move(measurer)) {}

AnnoTextMetrics& AnnoTextMetrics::shared() {
    static AnnoTextMetrics metrics(std::make_unique<QtTextMeasurer>());
    return metrics;
}

double AnnoTextMetrics::layoutWidth(const TextProps& props) {
    std::lock_guard lock(m_lock);
    return layoutWidthLocked(props);
}

double AnnoTextMetrics::layoutWidthLocked(const TextProps& props) {
    if (!props.autoSize) return std::max(std::floor(props.w), kMinimumWidth);
    if (const auto hit = m_widthCache.find(props); hit != m_widthCache.end()) return hit->second;
    // Measured left-aligned: alignment moves lines inside the box, not the box's width.
    TextProps startAligned = props;
    startAligned.align = TextAlign::start;
    const TextLayout layout =
        m_measurer->layout(startAligned, kAutoWidthContainer, TextLayoutDetail::metrics);
    const double width = std::max(std::ceil(layout.usedRect.w) + 1, kMinimumWidth);
    storeWithLimit(m_widthCache, kWidthCacheLimit, props, width);
    return width;
}

TextSize AnnoTextMetrics::measureSize(const TextProps& props) {
    const double width = layoutWidthLocked(props);
    const double minimumHeight = lineHeight(props);
    if (props.text.empty()) return {width, minimumHeight};
    const TextLayout layout = m_measurer->layout(props, width, TextLayoutDetail::metrics);
    return {width, std::max(std::ceil(layout.usedRect.h), minimumHeight)};
}

TextSize AnnoTextMetrics::textSize(const TextProps& props) {
    std::lock_guard lock(m_lock);
    if (const auto hit = m_sizeCache.find(props); hit != m_sizeCache.end()) return hit->second;
    const TextSize size = measureSize(props);
    storeWithLimit(m_sizeCache, kSizeCacheLimit, props, size);
    return size;
}

Path AnnoTextMetrics::makeGlyphPath(const TextProps& props) {
    Path path;
    if (props.text.empty()) return path;
    const TextLayout layout =
        m_measurer->layout(props, layoutWidthLocked(props), TextLayoutDetail::glyphs);
    for (const TextLineLayout& line : layout.lines) {
        path.addPath(line.glyphs);
        if (!props.isUnderline || !line.placed || !(line.usedRect.w > 0)) continue;
        const double thickness = std::max(line.underlineThickness, 1.0);
        const double y = line.lastBaseline + line.underlineOffset - thickness / 2;
        const Box& used = line.usedRect;
        path.moveTo({used.x, y});
        path.lineTo({used.x + used.w, y});
        path.lineTo({used.x + used.w, y + thickness});
        path.lineTo({used.x, y + thickness});
        path.close();
    }
    return path;
}

std::shared_ptr<const Path> AnnoTextMetrics::glyphPath(const TextProps& props) {
    std::lock_guard lock(m_lock);
    if (const auto hit = m_glyphPathCache.find(props); hit != m_glyphPathCache.end()) {
        return hit->second;
    }
    auto path = std::make_shared<const Path>(makeGlyphPath(props));
    storeWithLimit(m_glyphPathCache, kGlyphPathCacheLimit, props, path);
    return path;
}

AnnoTextMetrics::CacheCounts AnnoTextMetrics::cacheCounts() const {
    std::lock_guard lock(m_lock);
    return {m_widthCache.size(), m_sizeCache.size(), m_glyphPathCache.size()};
}

}  // namespace annotation
