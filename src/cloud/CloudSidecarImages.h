#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QByteArray>

#include "foundation/BackgroundTask.h"

namespace platform {
class MovieReader;
}  // namespace platform

namespace cloud {

// How to cut a storyboard sprite into tiles: tile n sits at column n % columns, row
// n / columns from the top-left, and shows the movie about n × interval + 0.5 s in.
struct StoryboardMeta {
    int tileWidth = 160;
    int tileHeight = 0;  // even, at least 2
    int columns = 0;
    double interval = 0;  // seconds, at least 1
    int count = 0;        // tiles asked for, 2…100

    bool operator==(const StoryboardMeta&) const = default;

    // Compact JSON with the keys in field order.
    [[nodiscard]] std::string encoded() const;
};

// The storyboard's grid for a movie of `duration` seconds and upright size `width` × `height`.
// None when the movie is shorter than 2 s, has no finite length, or has no picture size.
struct StoryboardPlan {
    StoryboardMeta meta;
    int rows = 0;
    // The frames' largest side when they are decoded: twice the tile, at least 320 wide.
    int frameMaxPixelSize = 0;
    // Seconds of movie time, one per tile, on a 1/600 s grid.
    std::vector<double> sampleTimes;

    bool operator==(const StoryboardPlan&) const = default;
};
[[nodiscard]] std::optional<StoryboardPlan> planStoryboard(double duration, int width, int height);

// The poster's moment: 0.5 s, or the middle of a shorter movie. None for a movie with no
// finite length above 0.
[[nodiscard]] std::optional<double> posterTime(double duration);

struct Storyboard {
    QByteArray jpeg;
    std::string meta;  // StoryboardMeta::encoded()
};

// The side files' pictures of an uploaded movie, each a JPEG in memory. Both read and decode
// the file on the calling thread (the side-file job's worker), and give nothing on any failure
// rather than an error: the form then goes without that part.

// One frame, upright, at most 1600 pixels on its longer side, at quality 82.
[[nodiscard]] std::optional<QByteArray> posterJPEG(const platform::MovieReader& reader,
                                                   const std::filesystem::path& movieURL);

// The sprite of planStoryboard()'s tiles on black, at quality 70. A frame that can't be
// decoded leaves its tile black and the others in their places. Nothing once `cancel` is
// cancelled (checked before each frame).
[[nodiscard]] std::optional<Storyboard> storyboard(const platform::MovieReader& reader,
                                                   const std::filesystem::path& movieURL,
                                                   const foundation::CancellationToken& cancel = {});

}  // namespace cloud
