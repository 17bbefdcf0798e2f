#pragma once

#include "platform/DesktopSettings.h"

namespace platform {

// Desktop settings a test sets; a change is announced like the desktop's.
class FakeDesktopSettings final : public DesktopSettings {
    Q_OBJECT

public:
    using DesktopSettings::DesktopSettings;

    [[nodiscard]] std::optional<ColorScheme> colorScheme() const override { return m_scheme; }
    void setColorScheme(std::optional<ColorScheme> scheme) {
        m_scheme = scheme;
        emit colorSchemeChanged();
    }

    [[nodiscard]] bool reduceMotion() const override { return m_reduceMotion; }
    void setReduceMotion(bool reduceMotion) {
        m_reduceMotion = reduceMotion;
        emit reduceMotionChanged();
    }

    [[nodiscard]] std::optional<std::filesystem::path> desktopPicture() const override { return m_picture; }
    void setDesktopPicture(std::optional<std::filesystem::path> picture) { m_picture = std::move(picture); }

private:
    std::optional<std::filesystem::path> m_picture;
    std::optional<ColorScheme> m_scheme;
    bool m_reduceMotion = false;
};

}  // namespace platform
