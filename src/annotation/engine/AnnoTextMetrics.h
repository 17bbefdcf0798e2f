#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "annotation/engine/Path.h"
#include "annotation/engine/ShapeProps.h"
#include "annotation/engine/TextMeasurer.h"

namespace annotation {

struct TextSize {
    double width = 0;
    double height = 0;
    bool operator==(const TextSize&) const = default;
};

// Measures text records and turns them into glyph outlines, with caches keyed by the whole
// record. A text box is `layoutWidth` wide and as tall as its laid-out lines (at least one
// line). The caches are emptied whole when an insertion finds them over their limits (512
// widths, 512 sizes, 256 glyph paths); one lock guards all three, so every member may be
// called from any thread (the canvas on the main thread, the flattening on its own).
class AnnoTextMetrics {
public:
    static constexpr std::size_t kWidthCacheLimit = 512;
    static constexpr std::size_t kSizeCacheLimit = 512;
    static constexpr std::size_t kGlyphPathCacheLimit = 256;

    explicit AnnoTextMetrics(std::unique_ptr<TextMeasurer> measurer);

    // The process-wide metrics of the program, laid out with Qt (needs a QGuiApplication).
    static AnnoTextMetrics& shared();

    // Width of the text box: max(floor(w), 16) for a fixed box; for an auto-sized one the
    // width of the text laid out without wrapping, rounded up, plus 1, at least 16.
    double layoutWidth(const TextProps& props);
    TextSize textSize(const TextProps& props);
    // Every glyph outline and, for underlined text, one underline bar per line, in text box
    // coordinates. Colour plays no part.
    std::shared_ptr<const Path> glyphPath(const TextProps& props);

    struct CacheCounts {
        std::size_t widths = 0;
        std::size_t sizes = 0;
        std::size_t glyphPaths = 0;
    };
    CacheCounts cacheCounts() const;

private:
    double layoutWidthLocked(const TextProps& props);
    TextSize measureSize(const TextProps& props);
    Path makeGlyphPath(const TextProps& props);

    std::unique_ptr<TextMeasurer> m_measurer;
    mutable std::mutex m_lock;
    // Guarded by m_lock.
    std::unordered_map<TextProps, double> m_widthCache;
    std::unordered_map<TextProps, TextSize> m_sizeCache;
    std::unordered_map<TextProps, std::shared_ptr<const Path>> m_glyphPathCache;
};

}  // namespace annotation
