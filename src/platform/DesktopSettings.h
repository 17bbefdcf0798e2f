#pragma once

#include <filesystem>
#include <optional>

#include <QObject>

namespace platform {

// The desktop-wide colour scheme the user chose.
enum class ColorScheme { light, dark };

// Settings of the desktop that the program follows. The answer may arrive after start-up (it
// is asked for without blocking); colorSchemeChanged() tells when it does and on every later
// change. Main thread only.
class DesktopSettings : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The scheme the desktop asks applications for; none when it states no preference or
    // when the desktop does not say.
    [[nodiscard]] virtual std::optional<ColorScheme> colorScheme() const = 0;
    // The desktop asks for less motion (its animations are off); false when it does not say.
    [[nodiscard]] virtual bool reduceMotion() const { return false; }
    // The desktop's background picture: a readable image file, where the desktop says which;
    // none otherwise. Read when asked.
    [[nodiscard]] virtual std::optional<std::filesystem::path> desktopPicture() const { return std::nullopt; }

signals:
    void colorSchemeChanged();
    void reduceMotionChanged();
};

}  // namespace platform
