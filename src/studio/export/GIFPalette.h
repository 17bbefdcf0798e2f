#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace studio {

// The colours of one frame part of a GIF: the exact colours when the part's changed pixels
// fall into few 5-bit histogram bins, else a weighted median cut over those bins. Lookups of
// the nearest entry are cached per 4 × 4 × 4 cell of colours: every colour of a cell gets the
// answer found for the first colour looked up in it. One palette serves one part on one
// thread; palettes share nothing.
class GIFPalette {
public:
    // `rgb` holds three bytes per pixel, `changed` one flag per pixel (only flagged pixels
    // count). `maxColors` is 256, or 255 when the part needs a transparent entry.
    GIFPalette(std::span<const std::uint8_t> rgb, std::span<const std::uint8_t> changed,
               int maxColors);

    // Red, green, blue in 0…255 per entry, unrounded.
    const std::vector<float>& colors() const { return m_colors; }
    int colorCount() const { return static_cast<int>(m_colors.size() / 3); }

    // The entry nearest to the colour by weighted distance (0.3, 0.59, 0.11), the lower index
    // on a tie; 0 for an empty palette. Each channel in 0…255.
    int nearestIndex(int r, int g, int b);

    // A GIF colour table of `entries` entries: the colours rounded (halves away from zero),
    // then black for every entry past them.
    std::vector<std::uint8_t> colorTable(int entries) const;

private:
    std::vector<float> m_colors;
    std::vector<std::int16_t> m_cache;  // 64³ cells, -1 until looked up
};

}  // namespace studio
