#pragma once

#include <string>

namespace ui {

enum class AlertStyle { information, warning };

// A modal alert with one "OK" button: `message` in bold, `informative` under it. Returns once
// the user answered. Main thread only.
void presentAlert(AlertStyle style, const std::string& message, const std::string& informative);

}  // namespace ui
