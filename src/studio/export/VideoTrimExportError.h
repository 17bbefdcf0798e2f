#pragma once

#include <string>

namespace studio {

// The part of the timeline to export is shorter than an export can be (0.12 s).
enum class VideoTrimExportError { invalidRange };

// "Choose a longer trim range."
std::string describe(VideoTrimExportError error);

}  // namespace studio
