#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <QWidget>

class QLineEdit;
class QDialog;
class QPushButton;

namespace ui {

// The name a look is saved under: the typed text without blanks and line breaks around it;
// nothing when that leaves nothing.
std::optional<std::string> lookNameFromTyped(std::string_view typed);

// Asks for the name of a look to save: "Save Look" with a 240 × 24 field (placeholder "My
// look", focused at once), "Save" and "Cancel". Application-modal. The trimmed name, or
// nothing for Cancel or a blank name.
std::optional<std::string> promptForLookName(QWidget* parent = nullptr);

// The prompt's dialog and field, made but not run (tests drive them).
struct LookNamePrompt {
    QDialog* dialog;
    QLineEdit* field;
    QPushButton* save;
    QPushButton* cancel;
};
LookNamePrompt makeLookNamePrompt(QWidget* parent);

}  // namespace ui
