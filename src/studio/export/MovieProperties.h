#pragma once

#include <expected>
#include <filesystem>
#include <functional>

#include "foundation/BackgroundTask.h"
#include "platform/MovieReader.h"

namespace studio {

using MoviePropertiesResult = std::expected<platform::MovieInfo, platform::MovieError>;

// Reads a movie's duration, shown size (rotation applied) and whether it has video on the
// task's queue, and hands the answer, errors unchanged, to `done` on the main thread. A zero
// duration or a movie without video is no error here. `reader` must outlive the queue.
void loadMovieProperties(const foundation::BackgroundTask& task, const platform::MovieReader& reader,
                         std::filesystem::path movie,
                         std::function<void(MoviePropertiesResult)> done);

}  // namespace studio
