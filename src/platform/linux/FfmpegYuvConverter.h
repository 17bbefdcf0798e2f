#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

struct AVFrame;

namespace platform {

// A 32-bit BGRA picture into a 4:2:0 frame of the same size (limited range, BT.601 or BT.709),
// each chroma sample the mean of its four pixels. A large picture is cut into horizontal bands
// converted at once on a few threads kept for the converter's life; the caller's thread takes
// the first band.
class FfmpegYuvConverter {
public:
    enum class Matrix { bt601, bt709 };

    // `bands` of at most that many threads (the caller's included); 1 converts on the caller's.
    FfmpegYuvConverter(Matrix matrix, int bands);
    ~FfmpegYuvConverter();
    FfmpegYuvConverter(const FfmpegYuvConverter&) = delete;
    FfmpegYuvConverter& operator=(const FfmpegYuvConverter&) = delete;

    // Columns [left, right) and rows [top, bottom) of a frame.
    struct Area {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
    };

    // Writes the frame's width × height (both even) from `bgra`, whose rows are `stride` bytes
    // apart and at least as wide and as many as the frame's.
    void convert(const unsigned char* bgra, int stride, AVFrame& frame);
    // Writes only `area` of it, widened to even columns and rows and held to the frame; the
    // rest of the frame stays as it is.
    void convert(const unsigned char* bgra, int stride, AVFrame& frame, Area area);

    // The bands worth using on this machine for a picture of that many rows: one per core
    // this process may run on, at most four, and one for a picture under 720 rows.
    static int bandsFor(int rows);

private:
    void convertRows(const unsigned char* bgra, int stride, AVFrame& frame, int firstRow, int endRow, int left,
                     int right) const;
    void helperLoop(int band);

    Matrix m_matrix;
    int m_bands;
    std::vector<std::thread> m_helpers;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::function<void(int)> m_job;  // guarded by m_mutex
    unsigned m_generation = 0;        // guarded by m_mutex
    int m_pending = 0;                // guarded by m_mutex
    bool m_stopping = false;          // guarded by m_mutex
};

}  // namespace platform
