#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include <QImage>

// The scroll stitcher's internals: how a frame is reduced to row signatures and how two
// frames' rows are compared. Only the stitcher's own files use them.
namespace capture::stitch {

// Column bins of a row signature.
inline constexpr int kBins = 48;
// Two rows are alike when their compared bins differ by less than this on average (luminance
// units, 0 to 255), and by less than kBinAlikeBelow in each bin.
inline constexpr float kAlikeBelow = 1.0f;
// Every match needs at least this many rows of overlap.
inline constexpr int kLeastOverlap = 40;

// The signatures of one frame; every array is row after row, top row first.
struct FrameSignatures {
    QImage pixels;                // width × rows, RGB32 or ARGB32 premultiplied
    std::vector<float> profiles;  // rows × 48 mean luminances of the column bins
    std::vector<float> smooth;    // `profiles` smoothed vertically
    std::vector<float> detail;    // horizontal texture of the sampled columns, per row
    std::vector<float> edges;     // mean luminance of the right strip, per row; 0 without one
};

// Sum of |a[i] − b[i]| over n values. Eight independent partial sums let the compiler keep the
// loop in vector registers without reassociating a single running sum. Inline: the searches
// call it for every row they compare.
inline float sumOfDifferences(const float* a, const float* b, std::size_t n)
{
    float partial[8] = {};
    const std::size_t whole = n - n % 8;
    std::size_t i = 0;
    for (; i < whole; i += 8) {
        for (int lane = 0; lane < 8; ++lane)
            partial[lane] += std::fabs(a[i + lane] - b[i + lane]);
    }
    float sum = 0;
    for (; i < n; ++i)
        sum += std::fabs(a[i] - b[i]);
    for (float p : partial)
        sum += p;
    return sum;
}

// Two rows are never alike when one bin differs by this much: one character changed in a
// line whose other characters stayed (the numbers of a listing scrolled by whole lines) moves
// the mean of all bins by less than kAlikeBelow, yet the row is not the same.
inline constexpr float kBinAlikeBelow = 8.0f;

inline bool rowsAlike(const float* a, const float* b, int bins)
{
    float sum = 0;
    for (int i = 0; i < bins; ++i) {
        const float apart = std::fabs(a[i] - b[i]);
        if (apart >= kBinAlikeBelow)
            return false;
        sum += apart;
    }
    return sum < kAlikeBelow * bins;
}

// The pixels of a frame as 32-bit 0xAARRGGBB values. RGB32 and premultiplied ARGB32 are read as
// they are (the image shares the caller's memory); every other format is converted.
[[nodiscard]] QImage readablePixels(const QImage& image);

// Reads the signatures of `pixels` (in a readable format) into `frame`, reusing its arrays'
// memory; the first `columns` columns feed the bins, the rest is the right strip.
void readSignatures(QImage pixels, int columns, FrameSignatures& frame);

// A signature array as a search compares it: `bins` values per row, row after row. Either a
// view of a frame's own array (all 48 bins) or a reduced copy holding only the chosen bins.
struct Compared {
    const float* data = nullptr;
    int bins = kBins;
    std::vector<float> storage;

    const float* row(int r) const { return data + static_cast<std::size_t>(r) * bins; }
};

// `all` (rows × 48) reduced to the bins in `keep`; a view of all of it when `keep` is empty.
[[nodiscard]] Compared compared(const std::vector<float>& all, const std::vector<int>& keep,
                                int rows);

struct FixedRows {
    int header = 0;
    int footer = 0;
};

// What makes a row at the top or the bottom of the area fixed.
enum class FixedRule {
    // Alike at the same index in both frames.
    alike,
    // Alike there in all but a few of its bins: a band that stays in place while a little of
    // what it shows changes, as a pager's prompt counts the lines or a status bar its clock.
    // The lines of a page scrolled by whole lines can look like that too (they share their
    // words), so only a band of at most a quarter of the frame counts; where more rows are
    // mostly alike, the fixed rows are those alike by the first rule.
    mostlyAlike,
};

// Rows at the top and at the bottom that are fixed by `rule`. The footer never overlaps the
// header.
[[nodiscard]] FixedRows fixedRows(const Compared& a, const Compared& b, int rows,
                                  FixedRule rule = FixedRule::alike);

}  // namespace capture::stitch
