#include "capture/ScrollStitchStep.h"

#include <ostream>

namespace capture {

std::string toString(const ScrollStitchStep& step)
{
    using Kind = ScrollStitchStep::Kind;
    switch (step.kind) {
    case Kind::grew:
        return "grew(" + std::to_string(step.rows) + ")";
    case Kind::shrank:
        return "shrank(" + std::to_string(step.rows) + ")";
    case Kind::started:
        return "started";
    case Kind::unchanged:
        return "unchanged";
    case Kind::lost:
        return "lost";
    case Kind::full:
        return "full";
    }
    return "unchanged";
}

std::ostream& operator<<(std::ostream& out, const ScrollStitchStep& step)
{
    return out << toString(step);
}

}  // namespace capture
