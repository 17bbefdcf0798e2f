#pragma once

#include <QImage>

namespace capture {

// The shadow a window capture keeps when the user asks for window shadows. X11 hands over a
// window's pixels without any shadow (a compositor draws its own, if any, outside the window),
// so the shadow is drawn here: a soft black shadow falling a little downwards, on a transparent
// margin of kWindowShadowMargin logical pixels around the window on every side.
inline constexpr int kWindowShadowMargin = 32;

// `window` framed by its shadow: kWindowShadowMargin × its scale (devicePixelRatio, at least 1)
// pixels wider on each side, transparent where the shadow has faded out, an opaque window's
// pixels unchanged in the middle. Keeps the window's devicePixelRatio.
[[nodiscard]] QImage withWindowShadow(const QImage& window);

}  // namespace capture
