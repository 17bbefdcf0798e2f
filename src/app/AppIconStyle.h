#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include <QIcon>
#include <QImage>

#include "settings/StoredChoices.h"

namespace platform {
class Defaults;
}

namespace app {

// The picture the program shows for itself in the taskbar and its windows: its own icon
// (classic) or one of three alternative artworks. Stored by case name (settings::appIconStyle).
using AppIconStyle = settings::AppIconStyle;

// The stored style; nothing stored, or a text that names no case, reads as classic.
AppIconStyle storedAppIconStyle(const platform::Defaults& defaults);

// "AppIcon" and the case name with its first letter in upper case: "AppIconBurstBlue".
std::string appIconImageName(AppIconStyle style);

// The program's own icon, drawn: the mark on a dark rounded tile.
QIcon bundleIcon();

// The artworks by image name, drawn: the mark in white on a tile in the style's colours. An
// empty image for a name it does not know.
QImage drawnAppIconImage(std::string_view imageName);

// Stores and applies the icon style. Main thread only.
class AppIconStyleSettings {
public:
    // Looks an artwork up by image name; an empty image when there is none.
    using ImageCatalog = std::function<QImage(std::string_view imageName)>;
    // Makes an icon the program's icon.
    using SetIcon = std::function<void(const QIcon&)>;

    AppIconStyleSettings(platform::Defaults& defaults, ImageCatalog catalog, SetIcon setIcon);

    void setCurrent(AppIconStyle style);
    // Classic (and nothing stored) gives the program's own icon; another style its artwork, or
    // the program's own icon when the artwork is missing.
    void applyStored();

private:
    platform::Defaults& m_defaults;
    ImageCatalog m_catalog;
    SetIcon m_setIcon;
};

}  // namespace app
