#include "studio/export/VideoTrimExportError.h"

namespace studio {

std::string describe(VideoTrimExportError error) {
    switch (error) {
    case VideoTrimExportError::invalidRange: return "Choose a longer trim range.";
    }
    return "Choose a longer trim range.";
}

}  // namespace studio
