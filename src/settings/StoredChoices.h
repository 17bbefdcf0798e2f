#pragma once

#include <array>
#include <utility>

#include "foundation/JsonCoding.h"

// The enumerations the settings table stores by case name for the libraries above it; each
// library keeps its own name for the type (app::AppAppearance, capture::AspectLock, …).

namespace settings {

// The appearance the whole program draws in: forced light, forced dark, or the desktop's.
enum class AppAppearance { light, dark, system };

// The picture the program shows for itself: its own icon (classic) or one of three artworks.
enum class AppIconStyle { classic, burstBlue, burstSunset, burstNight };

// The aspect lock of the capture overlay's area. The declaration order is also the cycle of a
// Shift tap: after `vertical` comes `free` again.
enum class AspectLock { free, widescreen, standard, square, portrait, vertical };

// The picture format of files saved to the export folder.
enum class ScreenshotExportFormat { png, jpeg, heic };

}  // namespace settings

template <>
struct foundation::json::EnumNames<settings::AppAppearance> {
    static constexpr std::array cases{std::pair{settings::AppAppearance::light, "light"},
                                      std::pair{settings::AppAppearance::dark, "dark"},
                                      std::pair{settings::AppAppearance::system, "system"}};
};

template <>
struct foundation::json::EnumNames<settings::AppIconStyle> {
    static constexpr std::array cases{
        std::pair{settings::AppIconStyle::classic, "classic"},
        std::pair{settings::AppIconStyle::burstBlue, "burstBlue"},
        std::pair{settings::AppIconStyle::burstSunset, "burstSunset"},
        std::pair{settings::AppIconStyle::burstNight, "burstNight"}};
};

template <>
struct foundation::json::EnumNames<settings::AspectLock> {
    static constexpr std::array cases{std::pair{settings::AspectLock::free, "free"},
                                      std::pair{settings::AspectLock::widescreen, "widescreen"},
                                      std::pair{settings::AspectLock::standard, "standard"},
                                      std::pair{settings::AspectLock::square, "square"},
                                      std::pair{settings::AspectLock::portrait, "portrait"},
                                      std::pair{settings::AspectLock::vertical, "vertical"}};
};

template <>
struct foundation::json::EnumNames<settings::ScreenshotExportFormat> {
    static constexpr std::array cases{
        std::pair{settings::ScreenshotExportFormat::png, "png"},
        std::pair{settings::ScreenshotExportFormat::jpeg, "jpeg"},
        std::pair{settings::ScreenshotExportFormat::heic, "heic"},
    };
};
