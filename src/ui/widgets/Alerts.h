#pragma once

#include <optional>
#include <string>

namespace ui {

enum class AlertStyle { information, warning };

// A modal alert with one "OK" button: `message` in bold, `informative` under it. Returns once
// the user answered. Main thread only.
void presentAlert(AlertStyle style, const std::string& message, const std::string& informative);

// A failure to tell the user about: its sentence, or a cancellation, which is no failure to them.
struct Failure {
    std::string description;
    bool isCancellation = false;
};

// The detail (when given), one space, then the failure's sentence.
std::string failureAlertText(const std::optional<std::string>& detail, const std::string& description);

// A warning alert titled `title` whose text is failureAlertText(); shows nothing for a
// cancellation. Returns once the user closed it. Main thread only.
void presentFailureAlert(const std::string& title, const std::optional<std::string>& detail, const Failure& failure);

}  // namespace ui
