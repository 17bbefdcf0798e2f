#pragma once

#include <QImage>
#include <QSize>

#include "annotation/editor/look/BundledWallpapers.h"

namespace annotation::wallpapers {

// Paints one built-in wallpaper at `size`: the recipe of its category, colours and layout
// drawn from its id, so the same row always gives the same picture.
QImage paintWallpaper(const BundledWallpapers::Wallpaper& wallpaper, QSize size);

}  // namespace annotation::wallpapers
