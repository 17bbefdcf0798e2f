#include "motion/MotionCard.h"

#include <QString>

namespace motion {

std::string trimmedText(const std::string& text) {
    // Unicode white space, line and paragraph separators included.
    return QString::fromStdString(text).trimmed().toStdString();
}

bool MotionCard::isSkipped() const {
    return !isOn || (trimmedText(title).empty() && trimmedText(subtitle).empty());
}

}  // namespace motion
