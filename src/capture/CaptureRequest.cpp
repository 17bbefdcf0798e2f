#include "capture/CaptureRequest.h"

#include "capture/SelectionGeometry.h"

namespace capture {

std::string_view rawValue(CaptureAction action) { return foundation::json::enumName(action); }

std::optional<CaptureAction> captureAction(std::string_view rawValue) {
    return foundation::json::enumFromName<CaptureAction>(rawValue);
}

bool CaptureRequest::Target::operator==(const Target& other) const {
    if (kind != other.kind) return false;
    switch (kind) {
        case Kind::area:
            return sameRect(rect, other.rect);
        case Kind::window:
            return windowID == other.windowID;
        case Kind::display:
            return true;
    }
    return false;
}

}  // namespace capture
